#include "kvcut/kvcut_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr std::string_view usage[] = {"[CONTAINER]"};
constexpr kit::HelpForm forms[] = {
    {"", "cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)"},
    {"CONTAINER", "cut CONTAINER the same way"},
};
constexpr kit::Program kvcut{.name = "kvcut", .usage = usage, .forms = forms};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, kvcut, kit::kvcut_command); }

#include "mlcut/mlcut_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr std::string_view usage[] = {"ARCHIVE..."};
constexpr kit::HelpForm forms[] = {
    {"ARCHIVE...", "write each archive's members into the current directory (overwritten)"},
};
constexpr kit::Program mlcut{.name = "mlcut", .usage = usage, .forms = forms};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, mlcut, kit::mlcut_command); }

#include "endelta/endelta_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr std::string_view usage[] = {"IN [OUT]"};
constexpr kit::HelpForm forms[] = {
    {"IN", "delta-code IN byte by byte in place, the inverse of undelta"},
    {"IN OUT", "write the coding to OUT; IN stays as it was"},
};
constexpr kit::Program endelta{.name = "endelta", .usage = usage, .forms = forms};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, endelta, kit::endelta_command); }

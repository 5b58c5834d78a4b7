#include "undelta/undelta_command.hpp"
#include "util/console.hpp"
#include "util/program_options.hpp"
#include "util/program_start.hpp"

namespace {

constexpr std::string_view help =
    "usage: undelta INPUT [OUTPUT]\n"
    "  undelta INPUT         undo the delta coding of INPUT in place\n"
    "  undelta INPUT OUTPUT  write the decoding to OUTPUT; INPUT stays as it was\n"
    "  undelta --help        show this text\n"
    "  undelta --version     show the kit's name and version\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page undelta(1) and in the kit's README.md.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = kit::start_program(argc, argv);
    if (auto answer = kit::answer_help_or_version(args, help)) return kit::finish_console(*answer);
    return kit::finish_console(kit::run_undelta(args));
}

#include "mlcut/mlcut_command.hpp"
#include "util/console.hpp"
#include "util/program_options.hpp"
#include "util/program_start.hpp"

namespace {

constexpr std::string_view help =
    "usage: mlcut ARCHIVE...\n"
    "  mlcut ARCHIVE...  write each archive's members into the current directory (overwritten)\n"
    "  mlcut --help      show this text\n"
    "  mlcut --version   show the kit's name and version\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page mlcut(1) and in the kit's README.md.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = kit::start_program(argc, argv);
    if (auto answer = kit::answer_help_or_version(args, help)) return kit::finish_console(*answer);
    return kit::finish_console(kit::run_mlcut(args));
}

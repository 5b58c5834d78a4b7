#include "kvcut/kvcut_command.hpp"
#include "util/console.hpp"
#include "util/program_options.hpp"
#include "util/program_start.hpp"

namespace {

constexpr std::string_view help =
    "usage: kvcut [CONTAINER]\n"
    "  kvcut            cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)\n"
    "  kvcut CONTAINER  cut CONTAINER the same way\n"
    "  kvcut --help     show this text\n"
    "  kvcut --version  show the kit's name and version\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page kvcut(1) and in the kit's README.md.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = kit::start_program(argc, argv);
    if (auto answer = kit::answer_help_or_version(args, help)) return kit::finish_console(*answer);
    return kit::finish_console(kit::run_kvcut(args));
}

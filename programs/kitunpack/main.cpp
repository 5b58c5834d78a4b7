#include "kitunpack/kitunpack_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program kitunpack{
    .usage = "usage: kitunpack [--into DIR] FILE...",
    .help = "  kitunpack FILE...          take each FILE apart into the new folder FILE.d: its parts decoded, and a "
            "manifest\n"
            "  kitunpack --into DIR FILE  take FILE apart into the new folder DIR\n"
            "  kitunpack --help           show this text\n"
            "  kitunpack --version        show the kit's name and version\n"
            "A FILE is a container, a table archive or a stream, as kitinfo tells them; kitrepack puts the folder "
            "back.\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page kitunpack(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, kitunpack, kit::kitunpack_command); }

#include "endelta/endelta_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program endelta{
    .usage = "usage: endelta IN [OUT]",
    .help = "  endelta IN         delta-code IN byte by byte in place, the inverse of undelta\n"
            "  endelta IN OUT     write the coding to OUT; IN stays as it was\n"
            "  endelta --help     show this text\n"
            "  endelta --version  show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page endelta(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, endelta, kit::endelta_command); }

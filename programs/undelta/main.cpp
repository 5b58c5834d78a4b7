#include "undelta/undelta_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program undelta{
    .usage = "usage: undelta INPUT [OUTPUT]",
    .help = "  undelta INPUT         undo the delta coding of INPUT in place\n"
            "  undelta INPUT OUTPUT  write the decoding to OUTPUT; INPUT stays as it was\n"
            "  undelta --help        show this text\n"
            "  undelta --version     show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page undelta(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, undelta, kit::undelta_command); }

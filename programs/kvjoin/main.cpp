#include "kvjoin/kvjoin_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program kvjoin{
    .usage = "usage: kvjoin [--new] [--pieces N] [--as-is PIECE]... [NAME]",
    .help = "  kvjoin                join BGM00.ZMD, BGM01.ZMD, ... here into ALL_ZMD.DAT, the inverse of kvcut "
            "(replaced)\n"
            "  kvjoin NAME           join them into the container NAME\n"
            "  kvjoin --new [NAME]   make the new container NAME (ALL_ZMD.DAT) of them\n"
            "  kvjoin --pieces N     join N pieces where the container held another number\n"
            "  kvjoin --as-is PIECE  join a changed piece that is not a clean stream as it is\n"
            "  kvjoin --help         show this text\n"
            "  kvjoin --version      show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page kvjoin(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, kvjoin, kit::kvjoin_command); }

#include "kvcut/kvcut_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program kvcut{
    .usage = "usage: kvcut [CONTAINER]",
    .help = "  kvcut            cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)\n"
            "  kvcut CONTAINER  cut CONTAINER the same way\n"
            "  kvcut --help     show this text\n"
            "  kvcut --version  show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page kvcut(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, kvcut, kit::kvcut_command); }

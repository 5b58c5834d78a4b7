#include "mljoin/mljoin_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program mljoin{
    .usage = "usage: mljoin [--pad N] [--as-is MEMBER]... ARCHIVE...\n"
             "       mljoin --new ARCHIVE [--pad N] FILE...",
    .help = "  mljoin ARCHIVE...             rebuild each table archive from its members' files here, the inverse of "
            "mlcut\n"
            "  mljoin --new ARCHIVE FILE...  make the new archive ARCHIVE of the files given\n"
            "  mljoin --pad N ...            follow every member with zero bytes up to a multiple of N\n"
            "  mljoin --as-is MEMBER ...     take a member that was a clean stream and is not one now as it is\n"
            "  mljoin --help                 show this text\n"
            "  mljoin --version              show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page mljoin(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, mljoin, kit::mljoin_command); }

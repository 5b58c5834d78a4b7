#include "mlcut/mlcut_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program mlcut{
    .usage = "usage: mlcut ARCHIVE...",
    .help = "  mlcut ARCHIVE...  write each archive's members into the current directory (overwritten)\n"
            "  mlcut --help      show this text\n"
            "  mlcut --version   show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page mlcut(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, mlcut, kit::mlcut_command); }

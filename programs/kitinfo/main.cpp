#include "kitinfo/kitinfo_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program kitinfo{
    .usage = "usage: kitinfo [--json] FILE...",
    .help = "  kitinfo FILE...         say what each FILE is, list what it holds and test every stream in it, writing "
            "nothing\n"
            "  kitinfo --json FILE...  the same as one JSON array, an object for each file\n"
            "  kitinfo --help          show this text\n"
            "  kitinfo --version       show the kit's name and version\n"
            "A FILE is a signed or size-prefixed stream, a container, a table archive, or unknown.\n"
            "Exit status: 0 every stream clean, 1 a stream truncated, broken or surplus, 2 a file unreadable,\n"
            "3 the report could not be written (this wins).\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page kitinfo(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, kitinfo, kit::kitinfo_command); }

#include "kitrepack/kitrepack_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program kitrepack{
    .usage = "usage: kitrepack [--rebuild] [--dry-run] [--from FILE] [--to FILE] DIR...",
    .help = "  kitrepack DIR...            put each folder made by kitunpack back into its file, DIR without .d "
            "(replaced)\n"
            "  kitrepack --from FILE DIR   take the parts that did not change from FILE, a copy of that file\n"
            "  kitrepack --to FILE DIR     write the result to the new file FILE; the source stays as it was\n"
            "  kitrepack --dry-run DIR...  say what would change, writing nothing\n"
            "  kitrepack --rebuild DIR...  rebuild even when nothing changed: it must give the file byte for byte\n"
            "  kitrepack --help            show this text\n"
            "  kitrepack --version         show the kit's name and version\n"
            "A part whose file has its recorded checksum is taken as the file stores it; a changed one is compressed "
            "again.\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page kitrepack(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, kitrepack, kit::kitrepack_command); }

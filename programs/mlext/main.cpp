#include "stream_file/decompress_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program mlext{
    .usage = "usage: mlext FILE...",
    .help = "  mlext FILE...    decompress each FILE, a size-prefixed LZSS stream, in place\n"
            "  mlext --help     show this text\n"
            "  mlext --version  show the kit's name and version\n"
            "Each FILE is decoded first into @@TMP@@.DAT in the current directory (not FILE's), which must be "
            "writable.\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page mlext(1) and in the kit's README.md.\n",
};

constexpr kit::DecompressCommand decompress{
    .title = "Miralune decompress tool",
    .usage = "usage: mlext <filename>\n",
    .form = kit::size_prefixed_form,
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, mlext, kit::decompress_command(decompress)); }

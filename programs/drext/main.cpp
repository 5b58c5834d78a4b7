#include "stream_file/decompress_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program drext{
    .usage = "usage: drext FILE...",
    .help = "  drext FILE...    decompress each FILE, an \"Lzs1\" LZSS stream, in place\n"
            "  drext --help     show this text\n"
            "  drext --version  show the kit's name and version\n"
            "Each FILE is decoded first into @@TMP@@.DAT in the current directory (not FILE's), which must be "
            "writable.\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page drext(1) and in the kit's README.md.\n",
};

constexpr kit::DecompressCommand decompress{
    .title = "Korvanth decompress tool",
    .usage = "usage: drext <filename>\n",
    .form = kit::signed_form,
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, drext, kit::decompress_command(decompress)); }

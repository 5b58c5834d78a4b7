#include "stream_file/encode_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program drenc{
    .usage = "usage: drenc [--again] FILE...",
    .help = "  drenc FILE...          compress each FILE in place into a signed LZSS stream, the shortest without "
            "\"Lzs1\"\n"
            "  drenc --again FILE...  compress each FILE even when it is already such a stream\n"
            "  drenc --help           show this text\n"
            "  drenc --version        show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page drenc(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) { return kit::run_program(argc, argv, drenc, kit::encode_command(kit::signed_form)); }

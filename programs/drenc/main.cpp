#include "stream_file/encode_command.hpp"
#include "util/console.hpp"
#include "util/program_start.hpp"

namespace {

constexpr kit::EncodeCommand drenc{
    .help = "usage: drenc [--again] FILE...\n"
            "  drenc FILE...          compress each FILE in place into a signed LZSS stream, the shortest without "
            "\"Lzs1\"\n"
            "  drenc --again FILE...  compress each FILE even when it is already such a stream\n"
            "  drenc --help           show this text\n"
            "  drenc --version        show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page drenc(1) and in the kit's README.md.\n",
    .form = kit::signed_form,
};

}  // namespace

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_encode(drenc, kit::start_program(argc, argv)));
}

#include "stream_file/encode_command.hpp"
#include "util/console.hpp"
#include "util/program_start.hpp"

namespace {

constexpr kit::EncodeCommand mlenc{
    .help = "usage: mlenc [--again] FILE...\n"
            "  mlenc FILE...          compress each FILE in place into a size-prefixed LZSS stream, the shortest there "
            "is\n"
            "  mlenc --again FILE...  compress each FILE even when it is already such a stream\n"
            "  mlenc --help           show this text\n"
            "  mlenc --version        show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page mlenc(1) and in the kit's README.md.\n",
    .form = kit::size_prefixed_form,
};

}  // namespace

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_encode(mlenc, kit::start_program(argc, argv)));
}

#include "stream_file/encode_command.hpp"
#include "util/program_entry.hpp"

namespace {

constexpr kit::Program mlenc{
    .usage = "usage: mlenc [--again] FILE...",
    .help = "  mlenc FILE...          compress each FILE in place into a size-prefixed LZSS stream, the shortest there "
            "is\n"
            "  mlenc --again FILE...  compress each FILE even when it is already such a stream\n"
            "  mlenc --help           show this text\n"
            "  mlenc --version        show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page mlenc(1) and in the kit's README.md.\n",
};

}  // namespace

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, mlenc, kit::encode_command(kit::size_prefixed_form));
}

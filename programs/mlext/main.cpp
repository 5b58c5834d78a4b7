#include "stream_file/decompress_command.hpp"
#include "util/console.hpp"
#include "util/program_options.hpp"
#include "util/program_start.hpp"

namespace {

constexpr std::string_view help =
    "usage: mlext FILE...\n"
    "  mlext FILE...    decompress each FILE, a size-prefixed LZSS stream, in place\n"
    "  mlext --help     show this text\n"
    "  mlext --version  show the kit's name and version\n"
    "Each FILE is decoded first into @@TMP@@.DAT in the current directory (not FILE's), which must be writable.\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page mlext(1) and in the kit's README.md.\n";

constexpr kit::DecompressCommand mlext{
    .title = "Miralune decompress tool",
    .usage = "usage: mlext <filename>\n",
    .form = kit::size_prefixed_form,
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = kit::start_program(argc, argv);
    if (auto answer = kit::answer_help_or_version(args, help)) return kit::finish_console(*answer);
    return kit::finish_console(kit::run_decompress(mlext, args));
}

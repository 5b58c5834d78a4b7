#include "stream_file/decompress_command.hpp"
#include "util/console.hpp"
#include "util/program_options.hpp"
#include "util/program_start.hpp"

namespace {

constexpr std::string_view help =
    "usage: drext FILE...\n"
    "  drext FILE...    decompress each FILE, an \"Lzs1\" LZSS stream, in place\n"
    "  drext --help     show this text\n"
    "  drext --version  show the kit's name and version\n"
    "Each FILE is decoded first into @@TMP@@.DAT in the current directory (not FILE's), which must be writable.\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page drext(1) and in the kit's README.md.\n";

constexpr kit::DecompressCommand drext{
    .title = "Korvanth decompress tool",
    .usage = "usage: drext <filename>\n",
    .form = kit::signed_form,
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = kit::start_program(argc, argv);
    if (auto answer = kit::answer_help_or_version(args, help)) return kit::finish_console(*answer);
    return kit::finish_console(kit::run_decompress(drext, args));
}

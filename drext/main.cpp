/*
 * Runs the shared decompress command with one form's settings: a four-byte signature, a big-endian
 * size and absolute addressing. finish_console makes the exit code.
 */
#include "lzss/decompress_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

namespace {

constexpr kit::DecompressCommand drext{
    .title = "Korvanth decompress tool",
    .usage = "usage: drext <filename>\n",
    .signature = std::array<std::uint8_t, 4>{'L', 'z', 's', '1'},
    .big_endian_size = true,
    .addressing = kit::LzssAddressing::Absolute,
};

}  // namespace

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_decompress(drext, kit::command_line(argc, argv)));
}

/*
 * Runs the shared decompress command for streams with no signature, a little-endian size and
 * relative addressing; main expands no wildcards itself.
 */
#include "lzss/decompress_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

namespace {

constexpr kit::DecompressCommand mlext{
    .title = "Miralune decompress tool",
    .usage = "usage: mlext <filename>\n",
    .signature = std::nullopt,
    .big_endian_size = false,
    .addressing = kit::LzssAddressing::Relative,
};

}  // namespace

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_decompress(mlext, kit::command_line(argc, argv)));
}

/*
 * Encodes each file named on the command line, with wildcards expanded first, into the
 * size-prefixed LZSS form; the result of run_encode goes through finish_console to become the exit
 * status.
 */
#include "stream_file/encode_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

namespace {

constexpr kit::EncodeCommand mlenc{
    .help = "usage: mlenc FILE...\n"
            "Replaces each FILE with its compressed form, as mlext reads it: the original size (4 bytes,\n"
            "little-endian), then the shortest LZSS stream there is.\n",
    .form = kit::size_prefixed_form,
};

}  // namespace

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_encode(mlenc, kit::expand_wildcards(kit::command_line(argc, argv))));
}

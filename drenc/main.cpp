/*
 * Takes the file names from the command line, expands wildcards and runs the encoder on them with
 * one fixed setup; finish_console turns its result into the exit code.
 */
#include "stream_file/encode_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

namespace {

constexpr kit::EncodeCommand drenc{
    .help = "usage: drenc FILE...\n"
            "Replaces each FILE with its compressed form, as drext reads it: \"Lzs1\", the original size (4 bytes,\n"
            "big-endian), then the shortest LZSS stream that holds no \"Lzs1\".\n",
    .form = kit::signed_form,
};

}  // namespace

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_encode(drenc, kit::expand_wildcards(kit::command_line(argc, argv))));
}

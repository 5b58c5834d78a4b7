/*
 * Hands the command line to the shared decompressor, set to the form drenc writes.
 */
#include "stream_file/stream_programs.hpp"

constexpr kit::Decompressor drext{.name = "drext", .title = "Korvanth decompress tool",
                                  .stream = "an \"Lzs1\" LZSS stream", .form = kit::signed_form};

int main(int argc, char** argv) { return kit::run_decompressor(argc, argv, drext); }

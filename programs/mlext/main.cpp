/*
 * Sets the name, texts and stream form of this decompressor; run_decompressor does the work with
 * them.
 */
#include "stream_file/stream_programs.hpp"

constexpr kit::Decompressor mlext{.name = "mlext", .title = "Miralune decompress tool",
                                  .stream = "a size-prefixed LZSS stream", .form = kit::size_prefixed_form};

int main(int argc, char** argv) { return kit::run_decompressor(argc, argv, mlext); }

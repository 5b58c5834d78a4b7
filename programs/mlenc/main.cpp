/*
 * Describes the size-prefixed encoder in one constant and leaves the work to run_encoder.
 */
#include "stream_file/stream_programs.hpp"

constexpr kit::Encoder mlenc{.name = "mlenc", .result = "a size-prefixed LZSS stream, the shortest there is",
                             .form = kit::size_prefixed_form};

int main(int argc, char** argv) { return kit::run_encoder(argc, argv, mlenc); }

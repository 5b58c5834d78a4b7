/*
 * Hands the command line to the shared encoder, set to the signed form.
 */
#include "stream_file/stream_programs.hpp"

constexpr kit::Encoder drenc{.name = "drenc", .result = "a signed LZSS stream, the shortest without \"Lzs1\"",
                             .form = kit::signed_form};

int main(int argc, char** argv) { return kit::run_encoder(argc, argv, drenc); }

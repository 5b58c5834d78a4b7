#pragma once

#include "stream_file/decompress_command.hpp"
#include "stream_file/encode_command.hpp"

namespace kit {

// The whole of the main of mlext and drext, and of mlenc and drenc: each program's help and command are made of
// its description, which is all that sets it apart from its twin.
[[nodiscard]] int run_decompressor(int argc, char** argv, const Decompressor& decompressor);
[[nodiscard]] int run_encoder(int argc, char** argv, const Encoder& encoder);

}  // namespace kit

#pragma once

#include "lzss/decode_lzss.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace kit {

// Compresses `input` into an LZSS stream that decode_lzss, given the input's
// size as the original size and the stream's as the compressed size, turns
// back into exactly `input`. No program of the kit links it: it makes the
// streams of the tests, the benchmarks and the samples.
[[nodiscard]] std::vector<std::uint8_t> encode_lzss(std::span<const std::uint8_t> input, LzssAddressing addressing);

}  // namespace kit

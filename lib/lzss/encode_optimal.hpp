#pragma once

#include "lzss/decode_lzss.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <system_error>

namespace kit {

// Writes to `output` a shortest LZSS stream that decode_lzss, given the
// input's size as the original size and the stream's as the compressed size,
// turns back into exactly `input`: no stream of the format that decodes to
// the same bytes is shorter. Holds one byte per input byte besides the input,
// and about 0.6 MiB for each of `threads`, the threads that find the matches,
// block by block (the parse is chosen on the calling thread); the stream is
// the same whatever their number. Returns the sink's error; may throw
// std::bad_alloc.
[[nodiscard]] std::error_code encode_lzss_optimal(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                                  ByteSink& output, unsigned threads = 1);

struct AvoidingResult {
    bool found = false;      // false: every stream of the input holds the pattern
    std::error_code error;  // of the sink
};

// Writes a shortest stream of `input`, as encode_lzss_optimal does, among
// those in which `pattern` occurs nowhere, not even across `lead` (the bytes
// that go before the stream, which the pattern may not hold either) and the
// stream's first bytes, its blocks searched on up to `threads` threads. Takes
// far more time and memory than the optimal encoder: some 15 bytes per input
// byte and some 55 MiB. May throw std::bad_alloc.
[[nodiscard]] AvoidingResult encode_lzss_avoiding(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                                  const std::array<std::uint8_t, 4>& pattern,
                                                  std::span<const std::uint8_t> lead, ByteSink& output,
                                                  unsigned threads = 1);

}  // namespace kit

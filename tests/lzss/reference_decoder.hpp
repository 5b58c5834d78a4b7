/*
 * Decodes a stream of flag bytes and items with one ring, where each emitted byte goes to both the
 * ring and the output, so that references can read what this same call wrote. A stream that stops
 * inside an item ends the work with the output so far. `original_size` is tested only between
 * groups of eight items, so the output may run past it.
 */
#pragma once

#include "lzss/decode_lzss.hpp"

#include <array>
#include <vector>

namespace kit::test {

// The decoder written as plainly as it can be, a byte at a time through a
// 4096-byte ring: what the real one must match on every stream.
inline std::vector<std::uint8_t> reference_decode(std::span<const std::uint8_t> stream, std::uint32_t original_size,
                                                  LzssAddressing addressing) {
    std::array<std::uint8_t, 4096> window{};
    std::size_t r = addressing == LzssAddressing::Relative ? 0 : 0xFEE;
    std::vector<std::uint8_t> out;
    std::size_t consumed = 0;
    auto emit = [&](std::uint8_t byte) {
        window[r] = byte;
        out.push_back(byte);
        r = (r + 1) % 4096;
    };
    while (consumed < stream.size() && out.size() < original_size) {
        unsigned flags = stream[consumed++];
        for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (consumed + 1 > stream.size()) return out;
                emit(stream[consumed++]);
            } else {
                if (consumed + 2 > stream.size()) return out;
                std::size_t b0 = stream[consumed], b1 = stream[consumed + 1];
                consumed += 2;
                // With b0 = 0xEE and b1 = 0xF0, d is 0xEE + 0xF00 = 0xFEE and the length is 0 + 3.
                std::size_t d = b0 + ((b1 & 0xF0) << 4), length = (b1 & 0x0F) + 3;
                for (std::size_t k = 0; k < length; ++k) {
                    // Relative: `r` moves with each emit, so the distance holds without `k`; d = 0
                    // is the byte just written, d = 4095 the oldest, at `r` itself. Absolute: `d`
                    // is a place in the ring, so `k` must advance it.
                    std::size_t source = addressing == LzssAddressing::Relative ? (r + 4096 - (d + 1) % 4096) % 4096
                                                                                : (d + k) % 4096;
                    emit(window[source]);
                }
            }
            if (consumed == stream.size()) return out;
        }
    }
    return out;
}

}  // namespace kit::test

#pragma once

#include "lzss/decode_lzss.hpp"

#include <cstdint>

namespace kit::bench {

// The decoder users had before the kit, the baseline of the benchmarks: a
// 4096-byte ring, one call of `get` for each stream byte and one of `put` for
// each output byte. It stops as the kit's decoder does, on well-formed streams.
template <class Get, class Put>
std::uint32_t classic_decode(Get&& get, std::uint32_t compressed_size, Put&& put, std::uint32_t original_size,
                             LzssAddressing addressing) {
    std::uint8_t ring[4096] = {};
    unsigned r = addressing == LzssAddressing::Relative ? 0 : 0xFEE;
    std::uint32_t consumed = 0;
    std::uint32_t produced = 0;
    auto emit = [&](std::uint8_t byte) {
        ring[r] = byte;
        put(byte);
        r = (r + 1) & 0xFFF;
        ++produced;
    };
    while (consumed < compressed_size && produced < original_size) {
        unsigned flags = static_cast<unsigned>(get());
        ++consumed;
        for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
            if (flags & 1) {
                emit(static_cast<std::uint8_t>(get()));
                ++consumed;
            } else {
                const auto b0 = static_cast<unsigned>(get());
                const auto b1 = static_cast<unsigned>(get());
                consumed += 2;
                const unsigned field = b0 | (b1 & 0xF0) << 4;
                const unsigned length = (b1 & 0x0F) + 3;
                for (unsigned k = 0; k < length; ++k) {
                    emit(ring[addressing == LzssAddressing::Relative ? (r - field - 1) & 0xFFF : (field + k) & 0xFFF]);
                }
            }
            if (consumed >= compressed_size) return produced;
        }
    }
    return produced;
}

}  // namespace kit::bench

#pragma once

#include "lzss/decode_lzss.hpp"
#include "lzss/lzss_format.hpp"

#include <cstdint>

namespace kit::bench {

// The decoder users had before the kit, the baseline of the benchmarks: a
// 4096-byte ring, one call of `get` for each stream byte and one of `put` for
// each output byte. It stops as the kit's decoder does, on well-formed streams.
template <class Get, class Put>
std::uint32_t classic_decode(Get&& get, std::uint32_t compressed_size, Put&& put, std::uint32_t original_size,
                             LzssAddressing addressing) {
    std::uint8_t ring[lzss_history] = {};
    std::size_t r = addressing == LzssAddressing::Relative ? 0 : lzss_absolute_start;
    std::uint32_t consumed = 0;
    std::uint32_t produced = 0;
    auto emit = [&](std::uint8_t byte) {
        ring[r] = byte;
        put(byte);
        r = (r + 1) & lzss_window_mask;
        ++produced;
    };
    while (consumed < compressed_size && produced < original_size) {
        unsigned flags = static_cast<unsigned>(get());
        ++consumed;
        for (std::size_t item = 0; item < lzss_group_items; ++item, flags >>= 1) {
            if (flags & 1) {
                emit(static_cast<std::uint8_t>(get()));
                ++consumed;
            } else {
                const auto b0 = static_cast<unsigned>(get());
                const auto b1 = static_cast<unsigned>(get());
                consumed += 2;
                const std::size_t field = b0 | (b1 & 0xF0) << 4;
                const std::size_t length = (b1 & 0x0F) + lzss_min_length;
                for (std::size_t k = 0; k < length; ++k) {
                    emit(ring[addressing == LzssAddressing::Relative ? (r - field - 1) & lzss_window_mask
                                                                    : (field + k) & lzss_window_mask]);
                }
            }
            if (consumed >= compressed_size) return produced;
        }
    }
    return produced;
}

}  // namespace kit::bench

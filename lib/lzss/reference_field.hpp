#pragma once

#include "lzss/decode_lzss.hpp"
#include "lzss/lzss_format.hpp"

#include <cstddef>
#include <cstdint>

namespace kit {

// The twelve-bit field that makes the decoder copy from `distance` (1 to
// 4096) back once it has produced `produced` bytes.
inline std::uint32_t reference_field(LzssAddressing addressing, std::size_t distance, std::uint64_t produced) {
    if (addressing == LzssAddressing::Relative) return static_cast<std::uint32_t>(distance - 1);
    // The window position the write position, which starts at 0xFEE, held `distance` bytes ago.
    return static_cast<std::uint32_t>((lzss_absolute_start + produced - distance) % lzss_history);
}

// The two stream bytes of a reference.
inline std::uint8_t reference_low(std::uint32_t field) { return static_cast<std::uint8_t>(field & 0xFF); }
inline std::uint8_t reference_high(std::uint32_t field, std::size_t length) {
    return static_cast<std::uint8_t>((field >> 4 & 0xF0) | (length - lzss_min_length));
}

}  // namespace kit

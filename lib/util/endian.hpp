/*
 * Converts 32-bit integers to and from four bytes in a fixed order, whatever the processor's own.
 */
#pragma once

#include <cstdint>

namespace kit {

inline std::uint32_t load_le32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

inline std::uint32_t load_be32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           std::uint32_t{bytes[3]};
}

inline void store_le32(std::uint8_t* bytes, std::uint32_t value) {
    // The cast keeps the low eight bits: 0x01020304 is stored as 04 03 02 01.
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(value >> 8 * k);
}

inline void store_be32(std::uint8_t* bytes, std::uint32_t value) {
    // Shifts of 24, 16, 8 and 0 put the top byte first.
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
}

}  // namespace kit

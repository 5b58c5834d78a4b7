#pragma once

#include <cstdint>
#include <string>

namespace kit::test {

// Numbers as the kit's formats hold them: little-endian in tables and size-prefixed streams, big-endian after
// the signature of a signed stream.
inline std::string le32(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    return bytes;
}

inline std::string be32(std::uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    return bytes;
}

}  // namespace kit::test

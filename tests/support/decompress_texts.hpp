#pragma once

#include "stream_file/decompress_command.hpp"
#include "tests/support/case.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kit::test {

inline std::string banner(const std::string& title) { return title + " (" + build_date() + ") - gamedata kit\n"; }
inline const std::string mlext_banner = banner("Miralune decompress tool");
inline const std::string drext_banner = banner("Korvanth decompress tool");

inline std::string le32(std::uint32_t value) {
    return bytes({int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF), int(value >> 24)});
}
inline std::string be32(std::uint32_t value) {
    return bytes({int(value >> 24), int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)});
}

inline std::string sizes(std::size_t compressed, const std::string& original) {
    char line[64];
    std::snprintf(line, sizeof line, "compress size: %zu(0x%04zX)\n", compressed, compressed);
    return line + original;
}
inline std::string original_line(std::uint32_t size) {
    char line[64];
    std::snprintf(line, sizeof line, "original size: %u(0x%04X)\n", size, size);
    return line;
}

inline const std::string complete = "\ncomplete.\n";

}  // namespace kit::test

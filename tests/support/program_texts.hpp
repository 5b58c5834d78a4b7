#pragma once

#include "tests/support/case.hpp"
#include "tests/support/printed.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit::test {

// kvcut's listing: its header, one line for a piece, its closing rule.
inline const std::string kvcut_header = "Size  Offset Name\n-------------------------\n";
inline const std::string kvcut_rule = "-------------------------\n";
inline std::string kvcut_line(std::size_t length, std::size_t start, std::string_view name) {
    return printed("%5zu 0x%04zx %.*s\n", length, start, static_cast<int>(name.size()), name.data());
}

// mlcut's two lines (and the empty one) for the member whose entry is `index`.
inline std::string mlcut_member(std::size_t index, std::uint32_t start, std::uint32_t end, std::string_view name) {
    return printed("sizeofs: %04zx fofs: %04x nofs: %04x fsize: %04x\n", 16 * index + 12, start, end, end - start) +
           "name : " + std::string(name) + "\n\n";
}

// undelta's reports in Shift_JIS, up to the name: the input cannot be opened, no memory for it, the output
// cannot be written.
inline const std::string undelta_no_file = bytes({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xAA, 0x91,
                                                  0xB6, 0x8D, 0xDD, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1}) +
                                           " (";
inline const std::string undelta_no_memory =
    bytes({0x83, 0x81, 0x83, 0x82, 0x83, 0x8A, 0x82, 0xF0, 0x8A, 0x6D, 0x95, 0xDB, 0x82, 0xC5,
           0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, 0x82, 0xC5, 0x82, 0xB5, 0x82, 0xBD}) +
    " (";
inline const std::string undelta_cannot_write =
    bytes({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xC9, 0x8F, 0x91, 0x82, 0xAB, 0x8D,
           0x9E, 0x82, 0xDF, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, 0x82, 0xC5, 0x82, 0xB5, 0x82, 0xBD}) +
    " (";

}  // namespace kit::test

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::test {

// A table entry: the name field padded with zero bytes to 12, then the start offset, little-endian.
inline std::string entry(std::string_view name, std::uint32_t start) {
    std::string field(name);
    field.resize(12, '\0');
    for (int shift = 0; shift < 32; shift += 8) field.push_back(static_cast<char>(start >> shift & 0xFF));
    return field;
}

// The entry that ends the table and gives the last member's end.
inline std::string terminator(std::uint32_t end) { return entry("", end); }

}  // namespace kit::test

#pragma once

#include "tests/support/bytes.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kit::test {

// A table entry: the name field padded with zero bytes to 12, then the start offset, little-endian.
inline std::string entry(std::string_view name, std::uint32_t start) {
    std::string field(name);
    field.resize(12, '\0');
    return field + le32(start);
}

// The entry that ends the table and gives the last member's end.
inline std::string terminator(std::uint32_t end) { return entry("", end); }

// A table archive: `names` with the start offsets of their members, then the terminator's (the end of the last
// member), then `data`.
inline std::string table_archive(std::initializer_list<std::pair<std::string_view, std::uint32_t>> entries,
                                 std::uint32_t end, std::string_view data) {
    std::string archive;
    for (const auto& [name, start] : entries) archive += entry(name, start);
    return archive + terminator(end) + std::string(data);
}

}  // namespace kit::test

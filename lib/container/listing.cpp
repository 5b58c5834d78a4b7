#include "container/listing.hpp"

#include <cstdio>

namespace kit {

std::string piece_name(unsigned index) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM%02u.ZMD", index);
    return name;
}

std::string piece_line(const Piece& piece, const std::string& name) {
    // Unsigned, so that a piece of 2 GiB or more shows its true length.
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%5u 0x%04x ", piece.length, piece.start);
    return numbers + name + "\n";
}

}  // namespace kit

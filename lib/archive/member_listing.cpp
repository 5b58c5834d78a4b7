/*
 * Formats a member's offsets and size as one line of hexadecimal.
 */
#include "archive/member_listing.hpp"

#include <cstdio>

namespace kit {

std::string offsets_line(const TableMember& member) {
    // %04x sets only a minimum width: with eight digits each the line is 64 characters, which
    // fits.
    char line[96];
    std::snprintf(line, sizeof line, "sizeofs: %04x fofs: %04x nofs: %04x fsize: %04x\n", member.offset_position,
                  member.start, member.end, member.size());
    return line;
}

}  // namespace kit

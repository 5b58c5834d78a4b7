#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// The table archive: a table of entries at its start, then the members' bytes. An entry is a member's name,
// padded with zero bytes, and the member's start offset, little-endian; a member ends where the next entry's
// member starts. The table ends at an entry whose first byte is zero, the terminator, whose offset is the end of
// the last member.
inline constexpr std::size_t table_entry_size = 16;
inline constexpr std::size_t table_name_size = 12;
// Where an entry's start offset lies in it: right after the name.
inline constexpr std::size_t table_offset_field = table_name_size;
// Where the next entry's start offset lies, from an entry.
inline constexpr std::size_t table_next_offset_field = table_entry_size + table_offset_field;

// Offsets are 32-bit: an archive holds at most 2^32 - 1 bytes.
inline constexpr std::uint64_t archive_max_size = UINT32_MAX;

}  // namespace kit

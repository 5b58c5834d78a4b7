#pragma once

// The rebuilding of a table archive from its own bytes: its table with the members' new offsets, and the proof that
// the result cuts back into the same members. mljoin rebuilds an archive so from its members' files, kitrepack from
// a folder that kitunpack made.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A table archive read as the template of its own rebuilding: its members lie after the table, one after
// another in table order, and everything else (the name fields, the terminator, the bytes between the table
// and the first member, those after the last) stays as it is.
struct ArchiveTemplate {
    struct Member {
        std::size_t entry = 0;  // the position of its table entry
        std::string_view name;  // pointing into the archive
        std::uint32_t start = 0;  // its bytes in the archive: from start to end
        std::uint32_t end = 0;
    };
    std::vector<Member> members;
    std::size_t table_end = 0;    // just after the terminator's entry
    std::uint32_t data_start = 0;  // the first member's start, or the terminator's offset when there is none
    std::uint32_t data_end = 0;    // the terminator's offset: the tail follows
};

// Where the members go in the rebuilt archive, given their sizes: one after another from the template's
// data_start, each followed by zero bytes up to a multiple of `pad` (1: none). Nothing when the result
// would be 4 GiB or larger.
struct ArchiveLayout {
    std::vector<std::uint32_t> starts;  // the members' starts; their ends are the next start, or data_end
    std::uint32_t data_end = 0;
    std::size_t size = 0;
};
[[nodiscard]] std::optional<ArchiveLayout> lay_out(const ArchiveTemplate& plan, std::span<const std::uint64_t> sizes,
                                                   std::uint32_t pad, std::uint64_t template_size);

// The rebuilt archive runs: new_table, then each member's bytes followed by padding_after zero bytes, then the
// template's tail (its bytes from data_end on).

// The rebuilt archive up to its first member: the template's head up to data_start (which it must hold), with the
// layout's offsets in the table.
[[nodiscard]] std::vector<std::uint8_t> new_table(std::span<const std::uint8_t> head, const ArchiveTemplate& plan,
                                                  const ArchiveLayout& layout);

// The zero bytes that follow member `index` in the rebuilt archive.
[[nodiscard]] std::uint64_t padding_after(const ArchiveLayout& layout, std::span<const std::uint64_t> sizes,
                                          std::size_t index);

// The listing mlcut would print for the rebuilt archive that begins with `table` (from new_table), provided that
// cutting it gives back exactly the members of the layout under the template's names; nothing otherwise, and the
// name of the first member that does not come back in `stray` (empty when the table itself does not).
[[nodiscard]] std::optional<std::string> cut_listing(std::span<const std::uint8_t> table, const ArchiveTemplate& plan,
                                                     const ArchiveLayout& layout, std::string& stray);

}  // namespace kit

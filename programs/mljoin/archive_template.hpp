#pragma once

#include "util/refusal.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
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

// The head given does not hold the whole table: a longer one is needed.
struct ShortHead {};

// The template, or why the archive cannot serve as one.
using TemplateRead = std::variant<ArchiveTemplate, Refusal, ShortHead>;

// Reads the template of the archive `archive`, of `archive_size` bytes, at most 2^32 - 1, from its first bytes
// (`head`), reading nothing outside them; the whole archive gives no ShortHead. The names point into the head. A
// file that cannot serve and does not read as a table archive at all (it begins with "Lzs1", or its table names a
// member mlcut would not write) is refused as one that is not a table archive.
[[nodiscard]] TemplateRead read_template(const std::string& archive, std::span<const std::uint8_t> head,
                                         std::uint64_t archive_size);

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

#pragma once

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
    };
    std::vector<Member> members;
    std::size_t table_end = 0;    // just after the terminator's entry
    std::uint32_t data_start = 0;  // the first member's start, or the terminator's offset when there is none
    std::uint32_t data_end = 0;    // the terminator's offset: the tail follows
};

// Why an archive cannot serve as a template: its text, and the name of the member it is about, if any.
struct TemplateRefusal {
    std::optional<std::string> member;
    std::string text;
};

// Reads the template of an archive of at most 2^32 - 1 bytes, reading nothing outside it.
[[nodiscard]] std::variant<ArchiveTemplate, TemplateRefusal> read_template(std::span<const std::uint8_t> archive);

// Where the members go in the rebuilt archive, given their sizes: one after another from the template's
// data_start, each followed by zero bytes up to a multiple of `pad` (1: none). Nothing when the result
// would be 4 GiB or larger.
struct ArchiveLayout {
    std::vector<std::uint32_t> starts;  // the members' starts; their ends are the next start, or data_end
    std::uint32_t data_end = 0;
    std::size_t size = 0;
};
[[nodiscard]] std::optional<ArchiveLayout> lay_out(const ArchiveTemplate& plan, std::span<const std::uint64_t> sizes,
                                                   std::uint32_t pad, std::size_t template_size);

// Fills `result` (layout.size bytes) with everything but the members' own bytes: the template's table with the
// new offsets, the bytes before the first member, the padding and the tail.
void assemble(std::span<const std::uint8_t> archive, const ArchiveTemplate& plan, const ArchiveLayout& layout,
              std::span<const std::uint64_t> sizes, std::span<std::uint8_t> result);

// The member bytes of member `index` in the assembled result.
[[nodiscard]] std::span<std::uint8_t> member_slot(std::span<std::uint8_t> result, const ArchiveLayout& layout,
                                                  std::span<const std::uint64_t> sizes, std::size_t index);

// The listing mlcut would print for `result`, provided that cutting it gives back exactly the members of the
// layout under the template's names; nothing otherwise, and the name of the first member that does not
// come back in `stray` (empty when the table itself does not).
[[nodiscard]] std::optional<std::string> cut_listing(std::span<const std::uint8_t> result, const ArchiveTemplate& plan,
                                                     const ArchiveLayout& layout, std::string& stray);

}  // namespace kit

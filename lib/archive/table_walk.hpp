#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace kit {

// The checks of reads outside the archive, numbered as they are reported, in the order the walk makes them.
enum class BoundsCheck : int {
    first_offset_low = 17,   // bytes 12 and 13, the first half of start offset 0
    first_offset_high = 18,  // bytes 14 and 15
    next_offset_low = 23,    // the first half of the next entry's offset field
    next_offset_high = 24,   // its second half
    member_data = 35,        // the member's bytes
};

// One member as its table entry and the next entry describe it.
struct TableMember {
    std::uint32_t offset_position = 0;  // where its start offset is stored
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // the next entry's start offset, or the terminator's
    std::string_view name;  // the name field up to its first zero byte: 1 to 12 bytes, pointing into the archive
    // Its bytes within the archive, or none when they do not lie inside it (BoundsCheck::member_data).
    std::optional<std::span<const std::uint8_t>> data;

    [[nodiscard]] std::uint32_t size() const { return end - start; }  // modulo 2^32, as it is listed
};

// The terminator: the table holds no further member.
struct TableEnd {};

using TableStep = std::variant<TableMember, TableEnd, BoundsCheck>;

// Walks the member table at the start of an archive of at most 2^32 - 1 bytes, one entry per step, reading
// nothing outside it. The archive must outlive the walk and the members it gives.
class TableWalk {
public:
    explicit TableWalk(std::span<const std::uint8_t> archive) : archive_(archive) {}

    // The next member, the end of the table, or the check that fails because the next read would leave the
    // archive; that read is not made.
    [[nodiscard]] TableStep next();

private:
    std::span<const std::uint8_t> archive_;
    std::size_t entry_ = 0;  // the position of the entry the next step reads
};

}  // namespace kit

#include "archive/table_walk.hpp"

#include "util/endian.hpp"

namespace kit {
namespace {

constexpr std::size_t entry_size = 16;
constexpr std::size_t name_size = 12;  // the start offset follows the name
constexpr std::size_t next_offset = entry_size + name_size;  // the next entry's start offset, from this entry

}  // namespace

TableStep TableWalk::next() {
    // Start offset 0 is read before the first terminator test, so even an archive without members needs it.
    if (entry_ == 0 && archive_.size() < name_size + 2) return BoundsCheck::first_offset_low;
    if (entry_ == 0 && archive_.size() < name_size + 4) return BoundsCheck::first_offset_high;

    // The previous step made sure that this entry lies inside, so only the next entry's offset field is in doubt.
    const std::uint8_t* entry = archive_.data() + entry_;
    if (entry[0] == 0) return TableEnd{};
    const std::size_t rest = archive_.size() - entry_;
    if (rest < next_offset + 2) return BoundsCheck::next_offset_low;
    if (rest < next_offset + 4) return BoundsCheck::next_offset_high;

    TableMember member;
    member.offset_position = static_cast<std::uint32_t>(entry_ + name_size);
    member.start = load_le32(entry + name_size);
    member.end = load_le32(entry + next_offset);
    const std::string_view field(reinterpret_cast<const char*>(entry), name_size);
    member.name = field.substr(0, field.find('\0'));
    if (member.start < archive_.size() && member.start <= member.end && member.end <= archive_.size()) {
        member.data = archive_.subspan(member.start, member.size());
    }
    entry_ += entry_size;
    return member;
}

}  // namespace kit

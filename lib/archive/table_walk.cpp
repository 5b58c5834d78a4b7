#include "archive/table_walk.hpp"

#include "archive/table_layout.hpp"
#include "util/endian.hpp"

namespace kit {

TableStep TableWalk::next() {
    // Start offset 0 is read before the first terminator test, so even an archive without members needs it.
    if (entry_ == 0 && archive_.size() < table_offset_field + 2) return BoundsCheck::first_offset_low;
    if (entry_ == 0 && archive_.size() < table_offset_field + 4) return BoundsCheck::first_offset_high;

    // The previous step made sure that this entry lies inside, so only the next entry's offset field is in doubt.
    const std::uint8_t* entry = archive_.data() + entry_;
    if (entry[0] == 0) return TableEnd{};
    const std::size_t rest = archive_.size() - entry_;
    if (rest < table_next_offset_field + 2) return BoundsCheck::next_offset_low;
    if (rest < table_next_offset_field + 4) return BoundsCheck::next_offset_high;

    TableMember member;
    member.offset_position = static_cast<std::uint32_t>(entry_ + table_offset_field);
    member.start = load_le32(entry + table_offset_field);
    member.end = load_le32(entry + table_next_offset_field);
    const std::string_view field(reinterpret_cast<const char*>(entry), table_name_size);
    member.name = field.substr(0, field.find('\0'));
    if (member.start < archive_.size() && member.start <= member.end && member.end <= archive_.size()) {
        member.data = archive_.subspan(member.start, member.size());
    }
    entry_ += table_entry_size;
    return member;
}

}  // namespace kit

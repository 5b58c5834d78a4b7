#include "archive/table_rebuild.hpp"

#include "archive/member_listing.hpp"
#include "archive/table_layout.hpp"
#include "archive/table_walk.hpp"
#include "util/endian.hpp"

namespace kit {
namespace {

std::uint64_t padded(std::uint64_t end, std::uint32_t pad) { return (end + pad - 1) / pad * pad; }

}  // namespace

std::optional<ArchiveLayout> lay_out(const ArchiveTemplate& plan, std::span<const std::uint64_t> sizes,
                                     std::uint32_t pad, std::uint64_t template_size) {
    ArchiveLayout layout;
    std::uint64_t at = plan.data_start;
    for (const std::uint64_t size : sizes) {
        layout.starts.push_back(static_cast<std::uint32_t>(at));
        if (size > archive_max_size) return std::nullopt;
        at = padded(at + size, pad);
        if (at > archive_max_size) return std::nullopt;
    }
    const std::uint64_t total = at + (template_size - plan.data_end);
    if (total > archive_max_size) return std::nullopt;
    layout.data_end = static_cast<std::uint32_t>(at);
    layout.size = static_cast<std::size_t>(total);
    return layout;
}

std::vector<std::uint8_t> new_table(std::span<const std::uint8_t> head, const ArchiveTemplate& plan,
                                    const ArchiveLayout& layout) {
    std::vector<std::uint8_t> table(head.begin(), head.begin() + plan.data_start);
    for (std::size_t i = 0; i < plan.members.size(); ++i) {
        store_le32(table.data() + plan.members[i].entry + table_offset_field, layout.starts[i]);
    }
    store_le32(table.data() + plan.table_end - table_entry_size + table_offset_field, layout.data_end);
    return table;
}

std::uint64_t padding_after(const ArchiveLayout& layout, std::span<const std::uint64_t> sizes, std::size_t index) {
    const std::uint64_t end = index + 1 < layout.starts.size() ? layout.starts[index + 1] : layout.data_end;
    return end - layout.starts[index] - sizes[index];
}

std::optional<std::string> cut_listing(std::span<const std::uint8_t> table, const ArchiveTemplate& plan,
                                       const ArchiveLayout& layout, std::string& stray) {
    // Walked on the table alone, the result's walk reads what it reads on the whole result: the entries lie in it,
    // the names are the template's and the walk ends where the template's ended. The members' bytes play no part,
    // so checking the table and the layout's bounds is cutting the whole again.
    std::string listing;
    TableWalk walk(table);
    for (std::size_t i = 0;; ++i) {
        const TableStep step = walk.next();
        const auto* member = std::get_if<TableMember>(&step);
        if (member == nullptr) {
            stray.clear();
            if (std::holds_alternative<TableEnd>(step) && i == plan.members.size()) return listing;
            return std::nullopt;
        }
        stray = i < plan.members.size() ? std::string(plan.members[i].name) : std::string(member->name);
        const std::uint32_t end = i + 1 < plan.members.size() ? layout.starts[i + 1] : layout.data_end;
        // mlcut writes a member only when its bytes lie inside the archive, as TableWalk finds them.
        const bool inside = member->start < layout.size && member->start <= member->end && member->end <= layout.size;
        if (i >= plan.members.size() || member->name != plan.members[i].name || member->start != layout.starts[i] ||
            member->end != end || !inside) {
            return std::nullopt;
        }
        listing += offsets_line(*member);
        listing += "name : " + stray + "\n\n";
    }
}

}  // namespace kit

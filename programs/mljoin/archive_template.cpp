#include "mljoin/archive_template.hpp"

#include "archive/member_name.hpp"
#include "archive/table_layout.hpp"
#include "archive/table_walk.hpp"
#include "mljoin/member_sources.hpp"
#include "stream_form/stream_form.hpp"
#include "util/endian.hpp"

#include <algorithm>
#include <cstdio>

namespace kit {
namespace {

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

TemplateRead read_template(const std::string& archive, std::span<const std::uint8_t> head, std::uint64_t archive_size) {
    ArchiveTemplate plan;
    // A file of another kind (a container of pieces, say) read as a table makes no sense from its first entries on:
    // its refusal says so, rather than what is wrong with members that are none.
    bool a_table = head.size() < stream_signature.size() ||
                   !std::equal(stream_signature.begin(), stream_signature.end(), head.begin());
    const auto refuse = [&](std::optional<std::string> member, std::string text) -> TemplateRead {
        if (!a_table) {
            return Refusal{archive, "is not a table archive: its first bytes name no members mlcut "
                                    "writes (a container of \"Lzs1\" pieces is rebuilt by kvjoin)"};
        }
        if (member) return member_refusal(archive, *member, text);
        return Refusal{archive, std::move(text)};
    };
    // Every read of the walk that passes its checks on the head passes them on the whole archive too, and reads
    // the same bytes; only one that leaves the head may still lie inside the archive.
    TableWalk walk(head);
    std::uint32_t previous_start = 0;
    for (;;) {
        const TableStep step = walk.next();
        if (std::holds_alternative<BoundsCheck>(step)) {
            if (head.size() < archive_size) return ShortHead{};
            return refuse(std::nullopt, "its table runs past the end of the archive");
        }
        const auto* member = std::get_if<TableMember>(&step);
        if (member == nullptr) break;
        const std::string name(member->name);
        a_table = a_table && names_plain_file(name);
        if (!plan.members.empty() && member->start < previous_start) {
            return refuse(name, "starts before the member in front of it, so it cannot be rebuilt");
        }
        previous_start = member->start;
        const std::size_t entry = member->offset_position - table_offset_field;
        plan.members.push_back({entry, member->name, member->start, member->end});
        plan.data_end = member->end;
    }
    plan.table_end = plan.members.size() * table_entry_size + table_entry_size;
    if (plan.members.empty()) plan.data_end = load_le32(head.data() + table_offset_field);
    plan.data_start = plan.members.empty() ? plan.data_end : load_le32(head.data() + table_offset_field);
    if (plan.data_start < plan.table_end) {
        auto refusal = "starts at " + hex(plan.data_start) + ", inside the table, so it cannot be rebuilt";
        if (plan.members.empty()) return refuse(std::nullopt, "its end offset lies inside the table");
        return refuse(std::string(plan.members.front().name), refusal);
    }
    if (plan.data_end < previous_start) {
        return refuse(std::nullopt, "its end offset " + hex(plan.data_end) + " lies before its last member");
    }
    if (plan.data_end > archive_size) {
        return refuse(std::nullopt, "its end offset " + hex(plan.data_end) + " lies beyond the archive");
    }
    return plan;
}

}  // namespace kit

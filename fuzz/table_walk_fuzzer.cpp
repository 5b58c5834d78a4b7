// mlcut's walk of the member table on arbitrary bytes, step by step against
// the table as its layout describes it: every member lies inside the archive,
// every failed check is the one that the first read outside it makes, and
// the walk ends within one step per entry.
#include "archive/table_walk.hpp"
#include "fuzz/fuzz_check.hpp"
#include "util/endian.hpp"

#include <algorithm>

using kit::fuzz::check;
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kit;
    // The fuzzer's own buffer, exactly as long as the archive: a read past it is a sanitizer finding.
    const std::span<const std::uint8_t> archive(data, size);
    TableWalk walk(archive);
    if (size < 16) {
        const TableStep step = walk.next();
        const auto* failed = std::get_if<BoundsCheck>(&step);
        check(failed && *failed == (size < 14 ? BoundsCheck::first_offset_low : BoundsCheck::first_offset_high),
              "an archive shorter than 16 bytes does not fail check 17 or 18");
        return 0;
    }
    for (std::size_t entry = 0;; entry += 16) {
        check(entry < size, "the walk went on past the archive");
        const TableStep step = walk.next();
        if (data[entry] == 0) {
            check(std::holds_alternative<TableEnd>(step), "a zero first byte does not end the table");
            return 0;
        }
        if (entry + 32 > size) {
            const auto* failed = std::get_if<BoundsCheck>(&step);
            const BoundsCheck expected =
                entry + 30 > size ? BoundsCheck::next_offset_low : BoundsCheck::next_offset_high;
            check(failed && *failed == expected, "a next offset field outside the archive is not check 23 or 24");
            return 0;
        }
        const auto* member = std::get_if<TableMember>(&step);
        check(member != nullptr, "an entry whose fields lie inside the archive is no member");
        const std::uint32_t start = load_le32(data + entry + 12);
        const std::uint32_t end = load_le32(data + entry + 28);
        check(member->offset_position == entry + 12 && member->start == start && member->end == end,
              "the member's offsets are not the table's");
        const auto* name = reinterpret_cast<const char*>(data + entry);
        const auto name_length = static_cast<std::size_t>(std::find(name, name + 12, '\0') - name);
        check(member->name.data() == name && member->name.size() == name_length, "the name is not the entry's");
        const bool inside = start < size && end <= size && start <= end;
        check(member->data.has_value() == inside, "check 35 judged the member's bounds wrongly");
        if (inside) {
            check(member->data->data() == data + start && member->data->size() == end - start,
                  "the member's bytes are not those its offsets name");
        }
    }
}

// mljoin's template walk on arbitrary bytes: it reads nothing outside the archive, and a template it takes,
// rebuilt with its own members' bytes, always cuts back into exactly those members.
#include "archive/table_walk.hpp"
#include "fuzz/fuzz_check.hpp"
#include "mljoin/archive_template.hpp"

#include <algorithm>
#include <vector>

using kit::fuzz::check;
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kit;
    // The fuzzer's own buffer, exactly as long as the archive: a read past it is a sanitizer finding.
    const std::span<const std::uint8_t> archive(data, size);
    const auto read = read_template(archive);
    const auto* plan = std::get_if<ArchiveTemplate>(&read);
    if (plan == nullptr) return 0;
    check(plan->table_end <= plan->data_start && plan->data_start <= plan->data_end && plan->data_end <= size,
          "a template's parts do not lie in order inside the archive");
    // The members as they stand: the rebuilt archive is the template itself.
    std::vector<std::uint64_t> sizes;
    TableWalk walk(archive);
    for (std::size_t i = 0; i < plan->members.size(); ++i) {
        const TableStep step = walk.next();
        const auto* member = std::get_if<TableMember>(&step);
        check(member != nullptr, "a member of the template is no member of the table");
        sizes.push_back(member->size());
    }
    const auto layout = lay_out(*plan, sizes, 1, size);
    check(layout && layout->size == size, "the template does not lay out as itself");
    std::vector<std::uint8_t> result(layout->size);
    assemble(archive, *plan, *layout, sizes, result);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto slot = member_slot(result, *layout, sizes, i);
        std::copy_n(data + layout->starts[i], slot.size(), slot.begin());
    }
    check(std::equal(result.begin(), result.end(), data), "the rebuilt template differs from the archive");
    return 0;
}

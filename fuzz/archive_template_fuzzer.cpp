// mljoin's template walk on arbitrary bytes: it reads nothing outside the archive (nor outside the head it is given),
// a head that holds the table gives the template of the whole, and a template it takes, rebuilt with its own
// members' bytes, is the archive again and cuts back into exactly those members.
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
    const auto read = read_template("ARCHIVE", archive, size);
    check(!std::holds_alternative<ShortHead>(read), "the whole archive is too short a head");
    const auto* plan = std::get_if<ArchiveTemplate>(&read);
    // A head of half the archive, in a buffer of its own length: it holds the table, or asks for more.
    const std::vector<std::uint8_t> head(data, data + size / 2);
    const auto read_head = read_template("ARCHIVE", head, size);
    if (const auto* head_plan = std::get_if<ArchiveTemplate>(&read_head)) {
        check(plan != nullptr && head_plan->members.size() == plan->members.size() &&
                  head_plan->data_start == plan->data_start && head_plan->data_end == plan->data_end,
              "a head gives another template than the whole archive");
    } else if (std::holds_alternative<Refusal>(read_head)) {
        check(plan == nullptr, "a head refuses what the whole archive gives");
    }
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
    std::vector<std::uint8_t> result = new_table(archive, *plan, *layout);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        result.insert(result.end(), data + layout->starts[i], data + layout->starts[i] + sizes[i]);
        result.resize(result.size() + padding_after(*layout, sizes, i));
    }
    result.insert(result.end(), data + plan->data_end, data + size);
    check(std::equal(result.begin(), result.end(), data, data + size), "the rebuilt template differs from the archive");
    std::string stray;
    check(cut_listing(std::span(result).first(plan->data_start), *plan, *layout, stray).has_value() ==
              (plan->members.empty() || layout->starts.back() < size),
          "the rebuilt template does not cut back into its members");
    return 0;
}

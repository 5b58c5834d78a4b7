/*
 * Builds the new file from the old one in the order head, parts, tail, and hands it out block by
 * block. Unchanged parts are copied from the source, changed ones come newly stored from
 * for_each_stored_in_order. Whatever is handed out passes through one function, which bounds the
 * size and shows the same bytes to a ResultCheck, whose finish gives the manifest of the result. A
 * table archive needs all its stored lengths before its first byte; the other forms are written as
 * their parts become ready.
 */
#include "kitrepack/rebuild.hpp"

#include "archive/table_layout.hpp"
#include "archive/table_rebuild.hpp"
#include "kitrepack/file_range.hpp"
#include "kitrepack/result_check.hpp"
#include "kitrepack/stored_ahead.hpp"
#include "stream_form/stream_test.hpp"
#include "util/os_error.hpp"

#include <optional>

namespace kit {
namespace {

Refusal too_large(const std::string& source_name) {
    return {source_name, "the result would be 4 GiB or larger; nothing was written"};
}

// A table archive's table as mljoin rebuilds it: the source's head with the members' new offsets, which must cut
// back into the same members under the same names.
std::vector<std::uint8_t> new_archive_table(const Manifest& manifest, std::span<const std::uint8_t> head,
                                            std::span<const std::uint64_t> lengths, const std::string& source_name) {
    ArchiveTemplate plan;
    for (std::size_t index = 0; index < manifest.parts.size(); ++index) {
        const ManifestPart& part = manifest.parts[index];
        // The last value is the end, one past the member's final byte: offset 100 and length 40
        // give 100 to 140.
        plan.members.push_back({index * table_entry_size, part.name, part.offset, part.offset + part.length});
    }
    // The table has one entry more than there are members: three parts make it four entries long.
    plan.table_end = (manifest.parts.size() + 1) * table_entry_size;
    plan.data_start = static_cast<std::uint32_t>(head.size());
    plan.data_end = static_cast<std::uint32_t>(tail_start(manifest));
    const std::optional<ArchiveLayout> layout = lay_out(plan, lengths, 1, manifest.source.size);
    if (!layout) throw too_large(source_name);
    std::vector<std::uint8_t> table = new_table(head, plan, *layout);
    std::string stray;
    // Cuts the new table again before a byte of it is written, so a table that would not list the
    // same members is refused early.
    if (!cut_listing(table, plan, *layout, stray)) {
        throw Refusal{source_name, "the result does not unpack into the folder's parts again; nothing was written"};
    }
    return table;
}

}  // namespace

// A refusal may be thrown after `out` has taken some blocks, so what it took counts as a result
// only once this returns.
RebuiltSource rebuild(const Manifest& manifest, const File& source, const std::vector<PartFile>& files,
                      const std::string& source_name, const TakeBlock& out) {
    ResultCheck check(manifest, files, source_name);
    std::uint64_t size = 0;
    const auto write = [&](std::span<const std::uint8_t> bytes) {
        // Compares with the room left instead of adding first; size never passes the maximum, so
        // the subtraction cannot wrap.
        if (bytes.size() > source_max_size - size) throw too_large(source_name);
        size += bytes.size();
        check.take(bytes);
        out(bytes);
    };
    BlockBuffer buffer;
    const auto copy = [&](std::uint64_t offset, std::uint64_t count, const TakeBlock& take) {
        if (auto error = read_range(source, offset, count, buffer.span(), take)) {
            throw Refusal{source_name, "cannot read: " + os_error_text(error)};
        }
    };
    RebuiltSource result;
    // A changed part is held only while it is written and checked.
    const auto put = [&](std::size_t index, std::optional<StoredPart>& changed) {
        const ManifestPart& part = manifest.parts[index];
        check.begin_part(index);
        const std::uint64_t start = size;
        if (changed) {
            write(changed->bytes);
            // The check is given the stored part itself, so it must be told before the part is let
            // go.
            check.end_part(index, &*changed);
            changed.reset();
        } else {
            copy(part.offset, part.length, write);
            check.end_part(index, nullptr);
        }
        // The length is what the part added to size, counted alike for copied and stored parts:
        // from 1000 to 1240 is 240. The parts must be put in manifest order, as callers look the
        // lengths up by index.
        result.stored_lengths.push_back(static_cast<std::uint32_t>(size - start));
    };
    if (manifest.form == SourceForm::table_archive) {
        // The table holds every member's offset, so the changed members are stored again before it is written.
        std::vector<std::uint8_t> head;
        copy(0, head_size(manifest), [&](std::span<const std::uint8_t> block) {
            head.insert(head.end(), block.begin(), block.end());
        });
        std::vector<std::optional<StoredPart>> stored(manifest.parts.size());
        std::vector<std::uint64_t> lengths;
        for_each_stored_in_order(manifest, files, [&](std::size_t index, std::optional<StoredPart>& changed) {
            lengths.push_back(changed ? changed->bytes.size() : manifest.parts[index].length);
            // Moved out and kept, since its bytes can be written only after the table; for this
            // form all changed parts are held at once.
            stored[index] = std::move(changed);
        });
        write(new_archive_table(manifest, head, lengths, source_name));
        for (std::size_t index = 0; index < stored.size(); ++index) put(index, stored[index]);
    } else {
        copy(0, head_size(manifest), write);
        // Here the head is copied as it is, and each part is written and released before the next
        // is put.
        for_each_stored_in_order(manifest, files, put);
    }
    const std::uint64_t tail = tail_start(manifest);
    copy(tail, manifest.source.size - tail, write);
    // Comes after the tail, as the check must have taken the whole result before it can describe
    // it.
    result.manifest = check.finish();
    return result;
}

}  // namespace kit

#include "kitrepack/rebuild.hpp"

#include "archive/table_layout.hpp"
#include "archive/table_rebuild.hpp"
#include "kitrepack/file_range.hpp"
#include "kitrepack/result_check.hpp"
#include "lzss/memory_stream.hpp"
#include "stream_form/stream_encoding.hpp"
#include "stream_form/stream_test.hpp"
#include "util/os_error.hpp"
#include "util/processors.hpp"

#include <optional>

namespace kit {
namespace {

Refusal too_large(const std::string& source_name) {
    return {source_name, "the result would be 4 GiB or larger; nothing was written"};
}

// The changed file of a part as the source stores it again.
StoredPart stored_again(const ManifestPart& part, const PartFile& file) {
    const FileData data = read_part_file(file);
    const std::span<const std::uint8_t> bytes = data.span();
    StoredPart stored{{}, bytes.size(), checksum_of(bytes)};
    if (part.form == PartForm::raw) {
        stored.bytes.assign(bytes.begin(), bytes.end());
        return stored;
    }
    const StreamForm& form = part.form == PartForm::signed_stream ? signed_form : size_prefixed_form;
    const StreamHeader header = make_header(form, static_cast<std::uint32_t>(bytes.size()));
    std::optional<MemorySink> sink;
    const FormEncoding encoding = encode_in_form(bytes, form, header, [&](std::error_code&) -> ByteSink* {
        sink.emplace();
        return &*sink;
    }, usable_processors());
    if (encoding.end == FormEncodingEnd::signature_everywhere) {
        throw Refusal{file.path, "cannot compress: every stream of it would hold the signature"};
    }
    if (encoding.end != FormEncodingEnd::written) {
        throw Refusal{file.path, "cannot compress: the stream would be 4 GiB or more"};
    }
    stored.bytes.assign(header.span().begin(), header.span().end());
    stored.bytes.insert(stored.bytes.end(), sink->bytes().begin(), sink->bytes().end());
    // Zeros to the sector, as the part was padded; the stream test takes them for padding.
    stored.bytes.resize((stored.bytes.size() + part.pad_to - 1) / part.pad_to * part.pad_to, 0);
    return stored;
}

// A table archive's table as mljoin rebuilds it: the source's head with the members' new offsets, which must cut
// back into the same members under the same names.
std::vector<std::uint8_t> new_archive_table(const Manifest& manifest, std::span<const std::uint8_t> head,
                                            std::span<const std::uint64_t> lengths, const std::string& source_name) {
    ArchiveTemplate plan;
    for (std::size_t index = 0; index < manifest.parts.size(); ++index) {
        const ManifestPart& part = manifest.parts[index];
        plan.members.push_back({index * table_entry_size, part.name, part.offset, part.offset + part.length});
    }
    plan.table_end = (manifest.parts.size() + 1) * table_entry_size;
    plan.data_start = static_cast<std::uint32_t>(head.size());
    plan.data_end = static_cast<std::uint32_t>(tail_start(manifest));
    const std::optional<ArchiveLayout> layout = lay_out(plan, lengths, 1, manifest.source.size);
    if (!layout) throw too_large(source_name);
    std::vector<std::uint8_t> table = new_table(head, plan, *layout);
    std::string stray;
    if (!cut_listing(table, plan, *layout, stray)) {
        throw Refusal{source_name, "the result does not unpack into the folder's parts again; nothing was written"};
    }
    return table;
}

}  // namespace

RebuiltSource rebuild(const Manifest& manifest, const File& source, const std::vector<PartFile>& files,
                      const std::string& source_name, const TakeBlock& out) {
    ResultCheck check(manifest, files, source_name);
    std::uint64_t size = 0;
    const auto write = [&](std::span<const std::uint8_t> bytes) {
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
    const std::size_t count = manifest.parts.size();
    std::vector<std::optional<StoredPart>> stored(count);
    if (manifest.form == SourceForm::table_archive) {
        // The table holds every member's offset, so the changed members are stored again before it is written.
        std::vector<std::uint8_t> head;
        copy(0, head_size(manifest), [&](std::span<const std::uint8_t> block) {
            head.insert(head.end(), block.begin(), block.end());
        });
        std::vector<std::uint64_t> lengths;
        for (std::size_t index = 0; index < count; ++index) {
            if (files[index].changed) stored[index] = stored_again(manifest.parts[index], files[index]);
            lengths.push_back(stored[index] ? stored[index]->bytes.size() : manifest.parts[index].length);
        }
        write(new_archive_table(manifest, head, lengths, source_name));
    } else {
        copy(0, head_size(manifest), write);
    }
    for (std::size_t index = 0; index < count; ++index) {
        const ManifestPart& part = manifest.parts[index];
        check.begin_part(index);
        const std::uint64_t start = size;
        if (files[index].changed) {
            // Held only while it is written and checked.
            const StoredPart changed = stored[index] ? std::move(*stored[index]) : stored_again(part, files[index]);
            stored[index].reset();
            write(changed.bytes);
            check.end_part(index, &changed);
        } else {
            copy(part.offset, part.length, write);
            check.end_part(index, nullptr);
        }
        result.stored_lengths.push_back(static_cast<std::uint32_t>(size - start));
    }
    const std::uint64_t tail = tail_start(manifest);
    copy(tail, manifest.source.size - tail, write);
    result.manifest = check.finish();
    return result;
}

}  // namespace kit

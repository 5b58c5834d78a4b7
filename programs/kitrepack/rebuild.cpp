#include "kitrepack/rebuild.hpp"

#include "archive/table_layout.hpp"
#include "lzss/memory_stream.hpp"
#include "manifest/part_record.hpp"
#include "stream_form/stream_encoding.hpp"
#include "stream_form/stream_test.hpp"
#include "util/endian.hpp"

#include <algorithm>
#include <optional>

namespace kit {
namespace {


// The changed file of a part as the source stores it again.
std::vector<std::uint8_t> stored_again(const ManifestPart& part, const PartFile& file) {
    if (part.form == PartForm::raw) return file.bytes;
    const StreamForm& form = part.form == PartForm::signed_stream ? signed_form : size_prefixed_form;
    const StreamHeader header = make_header(form, static_cast<std::uint32_t>(file.bytes.size()));
    std::optional<MemorySink> sink;
    const FormEncoding encoding = encode_in_form(file.bytes, form, header, [&](std::error_code&) -> ByteSink* {
        sink.emplace();
        return &*sink;
    });
    if (encoding.end == FormEncodingEnd::signature_everywhere) {
        throw Refusal{file.path, "cannot compress: every stream of it would hold the signature"};
    }
    if (encoding.end != FormEncodingEnd::written) {
        throw Refusal{file.path, "cannot compress: the stream would be 4 GiB or more"};
    }
    std::vector<std::uint8_t> stored(header.span().begin(), header.span().end());
    stored.insert(stored.end(), sink->bytes().begin(), sink->bytes().end());
    // Zeros to the sector, as the part was padded; the stream test takes them for padding.
    stored.resize((stored.size() + part.pad_to - 1) / part.pad_to * part.pad_to, 0);
    return stored;
}

// What the folder's file of a part holds, as a size and a checksum.
struct FileFacts {
    std::uint64_t size;
    Checksum checksum;
};

FileFacts facts_of(const ManifestPart& part, const PartFile& file) {
    if (!file.changed) return {part.decoded_size, part.decoded_checksum};
    return {file.bytes.size(), checksum_of(file.bytes)};
}

// The parts of a result unpacked again are cut where the signatures are: a piece whose file no longer begins with
// one runs into the piece before, and one that holds a second is cut in two. Names the piece to blame.
void check_pieces(const Manifest& again, const RebuiltSource& result, const std::vector<PartFile>& files) {
    const std::size_t count = std::min(again.parts.size(), result.stored_lengths.size());
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint32_t length = again.parts[index].length;
        if (length == result.stored_lengths[index]) continue;
        if (length > result.stored_lengths[index] && index + 1 < files.size()) {
            throw Refusal{files[index + 1].path, "does not begin with \"Lzs1\", so the result would not cut "
                                                       "into its pieces; nothing was written"};
        }
        throw Refusal{files[index].path, "holds a second \"Lzs1\", so the result would not cut into its "
                                               "pieces; nothing was written"};
    }
}

}  // namespace

RebuiltSource rebuild(const Manifest& manifest, std::span<const std::uint8_t> source,
                      const std::vector<PartFile>& files, const std::string& source_name) {
    RebuiltSource result;
    // Room for the whole result at once, so that it is never copied as it grows.
    std::uint64_t size = source.size();
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (files[index].changed) size += files[index].bytes.size();
    }
    result.bytes.reserve(static_cast<std::size_t>(std::min(size, source_max_size)));
    const auto head = source.first(static_cast<std::size_t>(head_size(manifest)));
    result.bytes.assign(head.begin(), head.end());
    for (std::size_t index = 0; index < manifest.parts.size(); ++index) {
        const ManifestPart& part = manifest.parts[index];
        const std::size_t start = result.bytes.size();
        if (files[index].changed) {
            const std::vector<std::uint8_t> stored = stored_again(part, files[index]);
            result.bytes.insert(result.bytes.end(), stored.begin(), stored.end());
        } else {
            const auto stored = source.subspan(part.offset, part.length);
            result.bytes.insert(result.bytes.end(), stored.begin(), stored.end());
        }
        if (result.bytes.size() > source_max_size) {
            throw Refusal{source_name, "the result would be 4 GiB or larger; nothing was written"};
        }
        result.stored_lengths.push_back(static_cast<std::uint32_t>(result.bytes.size() - start));
    }
    const auto tail = source.subspan(static_cast<std::size_t>(tail_start(manifest)));
    if (tail.size() > source_max_size - result.bytes.size()) {
        throw Refusal{source_name, "the result would be 4 GiB or larger; nothing was written"};
    }
    result.bytes.insert(result.bytes.end(), tail.begin(), tail.end());
    if (manifest.form == SourceForm::table_archive) {
        // Each member's start, then the terminator's: where the last member ends.
        auto offset = static_cast<std::uint32_t>(head.size());
        for (std::size_t index = 0; index <= manifest.parts.size(); ++index) {
            store_le32(result.bytes.data() + index * table_entry_size + table_offset_field, offset);
            if (index < manifest.parts.size()) offset += result.stored_lengths[index];
        }
    }
    return result;
}

Manifest checked_manifest(const Manifest& manifest, const RebuiltSource& result, const std::vector<PartFile>& files,
                          const std::string& source_name) {
    std::variant<Manifest, Refusal> again =
        manifest_in_memory(source_name, result.bytes, manifest.source_name, &manifest);
    auto* unpacked = std::get_if<Manifest>(&again);
    if (unpacked && manifest.form == SourceForm::container && unpacked->form == manifest.form) {
        check_pieces(*unpacked, result, files);
    }
    if (!unpacked || unpacked->form != manifest.form || unpacked->parts.size() != manifest.parts.size()) {
        throw Refusal{source_name, "the result does not unpack into the folder's parts again; nothing was written"};
    }
    Manifest checked = std::move(*unpacked);
    checked.kit = manifest.kit;
    for (std::size_t index = 0; index < manifest.parts.size(); ++index) {
        const ManifestPart& was = manifest.parts[index];
        ManifestPart& now = checked.parts[index];
        const FileFacts file = facts_of(was, files[index]);
        // A raw part stays one, even when its new bytes happen to test clean as a stream.
        const bool same = was.form == PartForm::raw
                              ? now.length == file.size && now.stored_checksum == file.checksum
                              : now.form == was.form && now.decoded_size == file.size &&
                                    now.decoded_checksum == file.checksum;
        if (now.name != was.name || !same) {
            throw Refusal{files[index].path, "does not come back as it is from the result unpacked again; "
                                                   "nothing was written"};
        }
        if (was.form == PartForm::raw) {
            now = {now.name, {}, PartForm::raw, now.offset, now.length, now.stored_checksum, 0, 1, now.length,
                   now.stored_checksum};
        }
        now.file = was.file;
    }
    return checked;
}

}  // namespace kit

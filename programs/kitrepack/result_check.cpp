#include "kitrepack/result_check.hpp"

#include "manifest/part_record.hpp"

#include <utility>
#include <variant>

namespace kit {
namespace {

bool is_stream_file(SourceForm form) {
    return form == SourceForm::signed_stream || form == SourceForm::size_prefixed_stream;
}

Refusal does_not_begin(const PartFile& file) {
    return {file.path,
            "does not begin with \"Lzs1\", so the result would not cut into its pieces; nothing was written"};
}

Refusal does_not_come_back(const PartFile& file) {
    return {file.path, "does not come back as it is from the result unpacked again; nothing was written"};
}

}  // namespace

ResultCheck::ResultCheck(const Manifest& manifest, const std::vector<PartFile>& files, const std::string& source_name)
    : manifest_(manifest),
      files_(files),
      source_name_(source_name),
      result_{.kit = manifest.kit, .source_name = manifest.source_name, .source = {}, .form = manifest.form,
              .parts = {}},
      table_{manifest.form == SourceForm::container ? TableLook::Verdict::more_bytes : TableLook::Verdict::never, 0} {}

void ResultCheck::take(std::span<const std::uint8_t> bytes) {
    whole_.add(bytes);
    if (part_index_) part_.add(bytes);
    if (manifest_.form == SourceForm::container) {
        scan_.feed(bytes, [&](std::uint64_t position) { found_signature(position); });
        look_at_start(bytes);
    }
    written_ += bytes.size();
}

void ResultCheck::begin_part(std::size_t index) {
    part_index_ = index;
    part_start_ = written_;
    part_ = ChecksumState();
}

void ResultCheck::end_part(std::size_t index, const StoredPart* stored) {
    if (manifest_.form == SourceForm::container && begun_ != index) throw does_not_begin(files_[index]);
    const ManifestPart& was = manifest_.parts[index];
    const std::uint64_t length = written_ - part_start_;
    const Checksum checksum = part_.value();
    part_index_.reset();
    // A part taken from the source must be the one recorded: the same bytes are the same part.
    if (!stored && (length != was.length || checksum != was.stored_checksum)) throw does_not_come_back(files_[index]);
    ManifestPart now = stored ? unpacked_again(index, *stored) : was;
    now.offset = static_cast<std::uint32_t>(part_start_);
    now.file = was.file;
    result_.parts.push_back(std::move(now));
}

Manifest ResultCheck::finish() {
    const bool tail = tail_start(manifest_) < manifest_.source.size;
    if (manifest_.form == SourceForm::container) {
        // Cut again where its signatures are, the result gives the same pieces only when every one of them begins
        // one and the last runs to the end; it is a container only when it is no table archive, nor a single
        // stream from its first byte to its last.
        const bool archive = table_.verdict == TableLook::Verdict::at_least && written_ >= table_.least_size;
        const bool one_stream = head_size(manifest_) == 0 && manifest_.parts.size() == 1;
        if (astray_ || tail || archive || one_stream) not_its_parts();
    }
    // A stream file's one part, described again, is the whole result only when nothing comes before or after it.
    if (is_stream_file(manifest_.form) && (head_size(manifest_) > 0 || tail)) not_its_parts();
    result_.source = {written_, whole_.value()};
    return std::move(result_);
}

void ResultCheck::found_signature(std::uint64_t position) {
    if (!part_index_ || position < part_start_) {
        // In the head, or across the end of the part before, which the checks of single parts do not see.
        astray_ = true;
        return;
    }
    const std::size_t index = *part_index_;
    if (position == part_start_) {
        begun_ = index;
        return;
    }
    if (begun_ != index) throw does_not_begin(files_[index]);
    throw Refusal{files_[index].path, "holds a second \"Lzs1\", so the result would not cut into its pieces; "
                                      "nothing was written"};
}

void ResultCheck::look_at_start(std::span<const std::uint8_t> bytes) {
    if (table_.verdict != TableLook::Verdict::more_bytes) return;
    start_.insert(start_.end(), bytes.begin(), bytes.end());
    table_ = look_for_table(start_);
}

void ResultCheck::not_its_parts() const {
    throw Refusal{source_name_, "the result does not unpack into the folder's parts again; nothing was written"};
}

ManifestPart ResultCheck::unpacked_again(std::size_t index, const StoredPart& stored) const {
    const ManifestPart& was = manifest_.parts[index];
    SourcePart part{was.name, PartForm::raw, 0, static_cast<std::uint32_t>(stored.bytes.size()), {}, false};
    if (is_stream_file(manifest_.form)) {
        // The part is the whole result, held: it is described again as a whole file.
        std::variant<SourceParts, Refusal> layout = source_layout(source_name_, stored.bytes, was.name);
        const auto* parts = std::get_if<SourceParts>(&layout);
        if (!parts || parts->form != manifest_.form || parts->parts.size() != 1) not_its_parts();
        part = parts->parts.front();
    } else {
        identify_part(manifest_.form, stored.bytes, part);
    }
    ManifestPart now;
    if (record_only(part, stored.bytes, now)) not_its_parts();
    // A raw part stays one, even when its new bytes happen to test clean as a stream.
    const bool same = was.form == PartForm::raw
                          ? now.length == stored.file_size && now.stored_checksum == stored.file_checksum
                          : now.form == was.form && now.decoded_size == stored.file_size &&
                                now.decoded_checksum == stored.file_checksum;
    if (!same) throw does_not_come_back(files_[index]);
    if (was.form == PartForm::raw) {
        now = {now.name, {}, PartForm::raw, now.offset, now.length, now.stored_checksum, 0, 1, now.length,
               now.stored_checksum};
    }
    return now;
}

}  // namespace kit

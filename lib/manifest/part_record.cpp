/*
 * Works out what the manifest records of a part while handing the bytes of the part's file to a
 * sink. In record_part a raw part goes to the sink as it is, and a stream part is decoded through
 * CheckedSink, which counts and sums what passes. record_only does the same with a sink that drops
 * the bytes. manifest_in_memory lays out a whole source and uses record_only for each part whose
 * record it cannot take over from `known`.
 */
#include "manifest/part_record.hpp"

#include "lzss/memory_stream.hpp"
#include "stream_form/stream_test.hpp"

namespace kit {
namespace {

// Takes the part's file into the sink, and its checksum and count on the way.
class CheckedSink final : public ByteSink {
public:
    explicit CheckedSink(ByteSink& sink) : sink_(sink) {}

    // Bytes are summed and counted before the inner sink takes them, so the figures describe its
    // contents only if no write failed.
    std::error_code write(std::span<const std::uint8_t> bytes) override {
        checksum_.add(bytes);
        written_ += bytes.size();
        return sink_.write(bytes);
    }
    std::error_code finish() override { return sink_.finish(); }

    [[nodiscard]] Checksum checksum() const { return checksum_.value(); }
    [[nodiscard]] std::uint64_t written() const { return written_; }

private:
    ByteSink& sink_;
    ChecksumState checksum_;
    std::uint64_t written_ = 0;
};

class DiscardSink final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t>) override { return {}; }
};

std::error_code record_decoded(const SourcePart& part, std::span<const std::uint8_t> bytes, CheckedSink& sink,
                               ManifestPart& record) {
    const StreamForm& form = part.form == PartForm::signed_stream ? signed_form : size_prefixed_form;
    // The header is skipped because both sizes come from `part.test`, which must therefore already
    // hold the test of these same bytes.
    MemorySource stream(bytes.subspan(form.header_length()));
    const StreamDecoding decoding =
        decode_stream(stream, form, part.test.original_size, part.test.compressed_size, sink);
    // The sink's own errors are returned first, so that a failed write is not reported as a stream
    // that is not clean.
    if (decoding.write_error) return decoding.write_error;
    if (std::error_code finished = sink.finish()) return finished;
    if (decoding.read_error || decoding.test.verdict != Verdict::clean || sink.written() != part.test.original_size) {
        return stream_not_clean();
    }
    record.padding = decoding.test.padding;
    // Without padding the unit is 1, which keeps padding below pad_to, as the reader demands.
    record.pad_to = decoding.test.padding > 0 ? sector_size : 1;
    record.decoded_size = part.test.original_size;
    record.decoded_checksum = sink.checksum();
    return {};
}

}  // namespace

std::error_code stream_not_clean() { return std::make_error_code(std::errc::illegal_byte_sequence); }

std::error_code record_part(const SourcePart& part, std::span<const std::uint8_t> source, ByteSink& sink,
                            ManifestPart& record) {
    const std::span<const std::uint8_t> bytes = source.subspan(part.offset, part.length);
    record.name = part.name;
    record.form = part.form;
    record.offset = part.offset;
    record.length = part.length;
    record.stored_checksum = checksum_of(bytes);
    CheckedSink checked(sink);
    if (part.form != PartForm::raw) return record_decoded(part, bytes, checked, record);
    record.padding = 0;
    record.pad_to = 1;
    record.decoded_size = part.length;
    // A raw part's file is its stored bytes, so one checksum serves for both and the bytes bypass
    // `checked`.
    record.decoded_checksum = record.stored_checksum;
    if (std::error_code error = sink.write(bytes)) return error;
    return sink.finish();
}

std::error_code record_only(const SourcePart& part, std::span<const std::uint8_t> source, ManifestPart& record) {
    DiscardSink nowhere;
    return record_part(part, source, nowhere, record);
}

std::variant<Manifest, Refusal> manifest_in_memory(const std::string& name, std::span<const std::uint8_t> bytes,
                                                   std::string source_name, const Manifest* known) {
    // The layout reads source_name here, before it is moved into the manifest below.
    std::variant<SourceParts, Refusal> layout = source_layout(name, bytes, source_name);
    if (auto* refusal = std::get_if<Refusal>(&layout)) return std::move(*refusal);
    SourceParts& source = std::get<SourceParts>(layout);
    Manifest manifest{.kit = {}, .source_name = std::move(source_name), .source = {bytes.size(), checksum_of(bytes)},
                      .form = source.form, .parts = {}};
    for (SourcePart& part : source.parts) {
        const std::size_t index = manifest.parts.size();
        // Parts are matched by place, not by name. The length is compared first, which spares the
        // checksum when it already differs.
        if (known && index < known->parts.size()) {
            const ManifestPart& before = known->parts[index];
            if (before.length == part.length &&
                before.stored_checksum == checksum_of(bytes.subspan(part.offset, part.length))) {
                ManifestPart same = before;
                // Name and offset come from the new layout, as an earlier part may have changed
                // its length: if part 0 grows from 100 to 120 bytes, an unchanged part 1 moves
                // from offset 100 to 120.
                same.name = part.name;
                same.offset = part.offset;
                same.file = part.name;
                manifest.parts.push_back(std::move(same));
                continue;
            }
        }
        // Must come before record_only: the layout leaves pieces and members raw and untested, and
        // would have them recorded so. A source that is itself one stream is already identified,
        // and returns at once.
        identify_part(source.form, bytes, part);
        ManifestPart record;
        if (record_only(part, bytes, record)) {
            return Refusal{name, "a part of it does not decode as it tested"};
        }
        record.file = part.name;
        manifest.parts.push_back(std::move(record));
    }
    return manifest;
}

}  // namespace kit

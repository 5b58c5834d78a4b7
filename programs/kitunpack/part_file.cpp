/*
 * Writes one part of a source to an open file and fills in its manifest record on the way. Raw
 * parts are copied as they are; the others are decoded through a sink that sums and counts the
 * output, so the record describes the bytes handed to the file. The caller must discard the file
 * and record on an error, as both may be partly filled.
 */
#include "kitunpack/part_file.hpp"

#include "lzss/memory_stream.hpp"
#include "stream_form/stream_test.hpp"

namespace kit {
namespace {

// Takes the decoded bytes into the part's file, and their checksum and count on the way.
class CheckedFileSink final : public ByteSink {
public:
    explicit CheckedFileSink(File& file) : file_(file) {}

    std::error_code write(std::span<const std::uint8_t> bytes) override {
        checksum_.add(bytes);
        written_ += bytes.size();
        return file_.write_all(bytes);
    }

    [[nodiscard]] Checksum checksum() const { return checksum_.value(); }
    [[nodiscard]] std::uint64_t written() const { return written_; }

private:
    File& file_;
    ChecksumState checksum_;
    std::uint64_t written_ = 0;
};

std::error_code write_decoded(const SourcePart& part, std::span<const std::uint8_t> bytes, File& file,
                              ManifestPart& record) {
    // Raw parts never get here, so whatever is not signed is size-prefixed.
    const StreamForm& form = part.form == PartForm::signed_stream ? signed_form : size_prefixed_form;
    // The decoder starts after the header, so the part must be at least that long: subspan does
    // not check.
    MemorySource stream(bytes.subspan(form.header_length()));
    CheckedFileSink sink(file);
    const StreamDecoding decoding =
        decode_stream(stream, form, part.test.original_size, part.test.compressed_size, sink);
    // Write errors come first, so that their own code is returned and not the general io_error
    // below.
    if (decoding.write_error) return decoding.write_error;
    if (std::error_code finished = sink.finish()) return finished;
    // The stream tested clean when the source was described; decoded once more, it must end the same way.
    if (decoding.read_error || decoding.test.verdict != Verdict::clean || sink.written() != part.test.original_size) {
        return std::make_error_code(std::errc::io_error);
    }
    record.padding = part.test.padding;
    // With padding 0 this is 1, a multiple every length already meets; with any padding it is the
    // sector size.
    record.pad_to = part.test.padding > 0 ? sector_size : 1;
    record.decoded_size = part.test.original_size;
    record.decoded_checksum = sink.checksum();
    return {};
}

}  // namespace

std::error_code write_part(const SourcePart& part, std::span<const std::uint8_t> source, File& file,
                           ManifestPart& record) {
    const std::span<const std::uint8_t> bytes = source.subspan(part.offset, part.length);
    record.name = part.name;
    record.form = part.form;
    record.offset = part.offset;
    record.length = part.length;
    // Covers the part as stored, header included, unlike decoded_checksum, which for a stream
    // covers the output.
    record.stored_checksum = checksum_of(bytes);
    if (part.form != PartForm::raw) return write_decoded(part, bytes, file, record);
    record.padding = 0;
    record.pad_to = 1;
    record.decoded_size = part.length;
    record.decoded_checksum = record.stored_checksum;
    return file.write_all(bytes);
}

}  // namespace kit

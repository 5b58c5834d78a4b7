#include "kitunpack/part_files.hpp"

#include "manifest/part_file_name.hpp"
#include "manifest/part_record.hpp"
#include "stream_form/file_stream.hpp"
#include "util/processors.hpp"
#include "util/work_ahead_in_order.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

namespace kit {
namespace {

// The bytes of a part's file, held from its decoding until its turn to be written.
class HeldBytes final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t> bytes) override {
        try {
            bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            return std::make_error_code(std::errc::not_enough_memory);
        }
        return {};
    }

    void clear() { bytes_.clear(); }
    [[nodiscard]] std::span<const std::uint8_t> span() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A part as its work ahead leaves it.
struct DecodedPart {
    bool held = false;  // decoded into `bytes`; else it is decoded straight into its file in its turn
    HeldBytes bytes;
    ManifestPart record;
    std::error_code error;
};

// The most bytes a part's file can take: its stored bytes, or what a stream header it begins with says it decodes
// to, so that the bound on what is held is never passed.
std::uint64_t most_bytes_of(const SourcePart& part, std::span<const std::uint8_t> source) {
    const std::span<const std::uint8_t> bytes = source.subspan(part.offset, part.length);
    std::uint64_t most = bytes.size();
    for (const StreamForm* form : {&signed_form, &size_prefixed_form}) {
        if (bytes.size() < form->header_length()) continue;
        if (const auto size = read_original_size(*form, bytes.first(form->header_length()))) {
            most = std::max<std::uint64_t>(most, *size);
        }
    }
    return most;
}

// The part's own name when the folder takes it, else the first substitute it takes: the folder's file system
// compares the names, as it will when the files are opened again.
File create_part_file(UnpackedFolder& folder, const std::string& name, std::string& file_name,
                      std::error_code& error) {
    if (is_part_file_name(name, folder.path())) {
        File file = folder.create(name, error);
        // Any failure of the name itself (one the file system refuses, say) leaves the substitutes to try.
        if (!error) {
            file_name = name;
            return file;
        }
    }
    for (unsigned number = 2;; ++number) {
        file_name = substitute_file_name(name, number);
        File file = folder.create(file_name, error);
        if (error != std::errc::file_exists || number == 9999) return file;
    }
}

// Gives `sink` the bytes of a part's file: a container's piece, not yet tested, is decoded straight away as the
// signed stream it begins as, and given again as its bytes (after `start_again`) when that stream is not clean, so
// that each piece is decoded once; a table archive's member is tested first.
std::error_code decode_part(SourceForm form, const SourcePart& part, std::span<const std::uint8_t> source,
                            ByteSink& sink, const std::function<std::error_code()>& start_again,
                            ManifestPart& record) {
    SourcePart piece = part;
    if (!piece.identified && form != SourceForm::container) identify_part(form, source, piece);
    if (piece.identified) return record_part(piece, source, sink, record);
    piece.identified = true;
    const auto header = source.subspan(part.offset, std::min<std::size_t>(part.length, signed_form.header_length()));
    const std::optional<std::uint32_t> size =
        header.size() == signed_form.header_length() ? read_original_size(signed_form, header) : std::nullopt;
    if (size) {
        piece.form = PartForm::signed_stream;
        piece.test.original_size = *size;
        piece.test.compressed_size = part.length - static_cast<std::uint32_t>(header.size());
        const std::error_code error = record_part(piece, source, sink, record);
        if (error != stream_not_clean()) return error;
        if (std::error_code emptied = start_again()) return emptied;
    }
    piece.form = PartForm::raw;
    return record_part(piece, source, sink, record);
}

// Makes, writes and finishes the file of part `part`, in its turn.
std::error_code write_part_file(UnpackedFolder& folder, SourceForm form, const SourcePart& part,
                                std::span<const std::uint8_t> source, DecodedPart& decoded) {
    std::error_code error;
    File file = create_part_file(folder, part.name, decoded.record.file, error);
    if (error) return error;
    if (decoded.held) {
        error = decoded.error ? decoded.error : file.write_all(decoded.bytes.span());
    } else {
        FileSink sink(file);
        error = decode_part(form, part, source, sink, [&] { return file.truncate(); }, decoded.record);
    }
    return error ? error : UnpackedFolder::finish_file(file);
}

}  // namespace

std::error_code write_part_files(UnpackedFolder& folder, const SourceParts& parts,
                                 std::span<const std::uint8_t> source, const std::function<void()>& after_each,
                                 std::vector<ManifestPart>& records) {
    std::vector<std::uint64_t> weights;
    weights.reserve(parts.parts.size());
    for (const SourcePart& part : parts.parts) weights.push_back(most_bytes_of(part, source));
    const auto work = [&](std::size_t index) {
        DecodedPart decoded;
        if (weights[index] > most_bytes_held) return decoded;
        decoded.held = true;
        decoded.error = decode_part(
            parts.form, parts.parts[index], source, decoded.bytes,
            [&] {
                decoded.bytes.clear();
                return std::error_code{};
            },
            decoded.record);
        return decoded;
    };
    std::error_code failure;
    const auto finish = [&](std::size_t index, DecodedPart& decoded, const std::string&) {
        failure = write_part_file(folder, parts.form, parts.parts[index], source, decoded);
        if (failure) return false;
        after_each();
        records.push_back(std::move(decoded.record));
        return true;
    };
    FilesInOrder<DecodedPart> run(parts.parts.size(), [&](std::size_t index) { return weights[index]; }, work,
                                  finish);
    run.run(usable_processors());
    return failure;
}

}  // namespace kit

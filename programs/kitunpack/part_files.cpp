#include "kitunpack/part_files.hpp"

#include "manifest/part_file_name.hpp"
#include "manifest/part_record.hpp"
#include "stream_form/file_stream.hpp"
#include "util/processors.hpp"
#include "util/work_ahead_in_order.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace kit {
namespace {

// The most bytes a part's file can take, so that the bound on what is written and not yet synced is never passed:
// its stored bytes, or what a stream header it begins with says it decodes to. A stream gives at most 18 bytes for
// each reference of two bytes and its flag bit, less than 9 bytes for each of its own, whatever a header says.
std::uint64_t most_bytes_of(const SourcePart& part, std::span<const std::uint8_t> source) {
    const std::span<const std::uint8_t> bytes = source.subspan(part.offset, part.length);
    const std::uint64_t most_decoded = std::uint64_t{9} * bytes.size();
    std::uint64_t most = bytes.size();
    for (const StreamForm* form : {&signed_form, &size_prefixed_form}) {
        if (bytes.size() < form->header_length()) continue;
        if (const auto size = read_original_size(*form, bytes.first(form->header_length()))) {
            most = std::max(most, std::min<std::uint64_t>(*size, most_decoded));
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

// A part's file, made in its turn, and what its work made of it.
struct PartFileMade {
    File file;
    ManifestPart record;  // its file's name once made, the rest once written
    std::error_code error;  // what kept it from being made or written
};

// The parts' files, made on the calling thread in the order of the parts a run's bound ahead of the work on them,
// so that each takes the name that one at a time would give it, and any signal their making raises is the calling
// thread's to take; the work on a part takes its file once made.
class FilesAhead {
public:
    FilesAhead(UnpackedFolder& folder, const SourceParts& parts)
        : folder_(folder), parts_(parts), files_(parts.parts.size()) {}

    // Makes the next part's file, if one is left.
    void make_next() {
        if (next_ == files_.size()) return;
        PartFileMade made;
        made.file = create_part_file(folder_, parts_.parts[next_].name, made.record.file, made.error);
        const std::lock_guard lock(mutex_);
        files_[next_++] = std::move(made);
        changed_.notify_all();
    }

    // Part `index`'s file, once made; once the run stops, none (std::errc::operation_canceled).
    PartFileMade take(std::size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return index < next_ || stopped_; });
        if (index < next_) return std::move(files_[index]);
        PartFileMade none;
        none.error = std::make_error_code(std::errc::operation_canceled);
        return none;
    }

    void stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    UnpackedFolder& folder_;
    const SourceParts& parts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PartFileMade> files_;
    std::size_t next_ = 0;  // the next to make; only the calling thread writes it
    bool stopped_ = false;
};

}  // namespace

std::error_code write_part_files(UnpackedFolder& folder, const SourceParts& parts,
                                 std::span<const std::uint8_t> source, const std::function<bool()>& go_on,
                                 std::vector<ManifestPart>& records) {
    std::vector<std::uint64_t> weights;
    weights.reserve(parts.parts.size());
    for (const SourcePart& part : parts.parts) weights.push_back(most_bytes_of(part, source));
    FilesAhead files(folder, parts);
    for (std::size_t made = 0; made < most_files_held; ++made) files.make_next();
    const auto work = [&](std::size_t index) {
        PartFileMade part = files.take(index);
        if (part.error) return part;
        FileSink sink(part.file);
        part.error = decode_part(parts.form, parts.parts[index], source, sink, [&] { return part.file.truncate(); },
                                 part.record);
        if (!part.error) part.file.start_write_back();
        return part;
    };
    const auto settle = [](std::size_t, PartFileMade& part) {
        if (!part.error) part.error = UnpackedFolder::finish_file(part.file);
    };
    std::error_code failure;
    const auto finish = [&](std::size_t, PartFileMade& part, const std::string&) {
        // The next file first, so that the work ahead never waits for one.
        files.make_next();
        failure = part.error;
        const bool going_on = !failure && go_on();
        if (!going_on) {
            files.stop();
            return false;
        }
        records.push_back(std::move(part.record));
        return true;
    };
    WorkAheadInOrder<PartFileMade> run(parts.parts.size(), [&](std::size_t index) { return weights[index]; }, work,
                                       finish, settle);
    run.run(usable_processors());
    return failure;
}

}  // namespace kit

#include "kitrepack/stored_ahead.hpp"

#include "lzss/memory_stream.hpp"
#include "stream_form/stream_encoding.hpp"
#include "util/processors.hpp"
#include "util/work_ahead_in_order.hpp"

#include <algorithm>
#include <exception>
#include <string>

namespace kit {
namespace {

// The changed file of a part as the source stores it again, its matches found on up to `threads` threads.
StoredPart stored_again(const ManifestPart& part, const PartFile& file, unsigned threads) {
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
    }, threads);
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

// A part as the work ahead leaves it: stored again, or what kept it from being stored, to be thrown in its turn.
struct StoredAhead {
    std::optional<StoredPart> stored;
    std::exception_ptr failure;
};

}  // namespace

void for_each_stored_in_order(const Manifest& manifest, const std::vector<PartFile>& files, const TakeStored& take) {
    const auto changed =
        static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const PartFile& file) {
            return file.changed;
        }));
    const unsigned processors = usable_processors();
    // As many parts at once as there are processors, each encoder with its share of them: one changed part has
    // them all.
    const auto at_once = static_cast<unsigned>(std::clamp<std::size_t>(changed, 1, processors));
    const unsigned threads = std::max(1u, processors / at_once);
    const auto work = [&](std::size_t index) {
        StoredAhead ahead;
        if (!files[index].changed) return ahead;
        try {
            ahead.stored = stored_again(manifest.parts[index], files[index], threads);
        } catch (...) {
            ahead.failure = std::current_exception();
        }
        return ahead;
    };
    std::exception_ptr failure;
    const auto finish = [&](std::size_t index, StoredAhead& ahead, const std::string&) {
        try {
            if (ahead.failure) std::rethrow_exception(ahead.failure);
            take(index, ahead.stored);
            return true;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    };
    const auto weight = [&](std::size_t index) { return files[index].changed ? files[index].status.size : 0; };
    WorkAheadInOrder<StoredAhead> run(files.size(), weight, work, finish);
    run.run(at_once);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kit

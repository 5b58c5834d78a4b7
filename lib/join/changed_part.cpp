/*
 * Passes a part's blocks on while comparing them with the old bytes at the same offset, so an
 * unchanged part is not gathered in `keep`. After the first difference, or a failure to read the
 * old bytes, blocks only go to `take`.
 */
#include "join/changed_part.hpp"

#include <algorithm>

namespace kit {

std::error_code read_old_part(const OldPart& old, std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(old.size));
    // An empty part succeeds without touching old.file, which may then be null.
    return bytes.empty() ? std::error_code{} : old.file->read_exact_at(bytes, old.offset);
}

PartRead PartReader::read(const std::string& path, const FileStatus& seen, const std::optional<OldPart>& old,
                          const TakeBlock& take, std::vector<std::uint8_t>* keep) {
    PartRead found;
    const bool compared = old && old->size == seen.size;
    found.changed = !compared;
    if (keep) keep->clear();
    // Settled before the read: 120 bytes against 100 old ones are gathered on the way, while 100
    // against 100 start as unchanged.
    const bool gathered = keep && found.changed;
    if (compared && !old_block_) old_block_.emplace();
    std::uint64_t at = 0;
    found.refusal = read_part(path, seen, buffer_, [&](std::span<const std::uint8_t> block) {
        take(block);
        if (gathered) keep->insert(keep->end(), block.begin(), block.end());
        if (!compared || found.changed || found.old_error) return;
        const auto old_bytes = old_block_->span().first(block.size());
        found.old_error = old->file->read_exact_at(old_bytes, old->offset + at);
        found.changed = !found.old_error && !std::equal(block.begin(), block.end(), old_bytes.begin());
        at += block.size();
    });
    // `take` has had every block by now, so this second read fills only `keep`; it checks against
    // `seen` again.
    if (!found.refusal && !found.old_error && found.changed && keep && !gathered) {
        found.refusal = read_whole(path, seen, *keep);
    }
    return found;
}

std::optional<Refusal> PartReader::read_whole(const std::string& path, const FileStatus& seen,
                                              std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(seen.size));
    return read_part(path, seen, buffer_, [&](std::span<const std::uint8_t> block) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    });
}

}  // namespace kit

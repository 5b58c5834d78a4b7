#pragma once

#include "checksum/checksum.hpp"
#include "container/signature_scan.hpp"
#include "kitrepack/unpacked_folder.hpp"
#include "manifest/manifest.hpp"
#include "manifest/source_parts.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

// A changed part as the result stores it again, and what its file held when it was read.
struct StoredPart {
    std::vector<std::uint8_t> bytes;
    std::uint64_t file_size = 0;
    Checksum file_checksum;
};

// Follows a rebuilt result as it is written and takes it apart again as kitunpack would, without holding it: its
// form as describe() tells it, the pieces of a container where its signatures are, every part's stored bytes by
// their checksum, and each changed part tested and decoded once more from the bytes that went in, to come back as
// its file. A table archive's table is checked before it is written (cut_listing), since its offsets are known
// first. Throws a Refusal naming the part to blame, or the source for a result that is not of its form.
class ResultCheck {
public:
    ResultCheck(const Manifest& manifest, const std::vector<PartFile>& files, const std::string& source_name);

    // The result's bytes, in order: the head, each part between begin_part and end_part, then the tail.
    void take(std::span<const std::uint8_t> bytes);
    void begin_part(std::size_t index);
    // After the last byte of part `index`: `stored` is the changed part that went in, nothing for one taken from the
    // source as it was.
    void end_part(std::size_t index, const StoredPart* stored);
    // After the last byte: the manifest that describes the result, with the folder's file names.
    [[nodiscard]] Manifest finish();

private:
    void found_signature(std::uint64_t position);
    void look_at_start(std::span<const std::uint8_t> bytes);
    [[noreturn]] void not_its_parts() const;
    [[nodiscard]] ManifestPart unpacked_again(std::size_t index, const StoredPart& stored) const;

    const Manifest& manifest_;
    const std::vector<PartFile>& files_;
    const std::string& source_name_;
    Manifest result_;
    ChecksumState whole_;
    ChecksumState part_;
    std::uint64_t written_ = 0;
    std::optional<std::size_t> part_index_;  // the part the bytes taken are of
    std::uint64_t part_start_ = 0;
    // A container's: the signatures found, and its first bytes, gathered as long as they do not tell whether
    // describe() takes the result for a table archive before a container.
    SignatureScan scan_;
    std::optional<std::size_t> begun_;  // the last part found to begin with a signature
    bool astray_ = false;  // a signature outside every part's start, across the end of a part or in the head
    std::vector<std::uint8_t> start_;
    TableLook table_;
};

}  // namespace kit

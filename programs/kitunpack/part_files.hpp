#pragma once

#include "kitunpack/unpacked_folder.hpp"
#include "manifest/manifest.hpp"
#include "manifest/source_parts.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <system_error>
#include <vector>

namespace kit {

// Writes a file into `folder` for each part of `parts`, whose bytes are in `source`: decoded where it is a clean
// stream, else its stored bytes, under the part's name or the first substitute the folder takes; each synced and
// closed. The parts are decoded several at once, on up to the processors the run may use, and held in memory until
// their turn (at most as many as a run that works ahead holds, util/work_ahead_in_order.hpp; a part that may decode
// to more than those bytes is decoded straight into its file when its turn comes); the files are made and written
// one after another in the order of the parts, so that their names are the same as one at a time would give them.
// `after_each` is called on the calling thread once each file is closed, and `records` takes each part's record.
// Gives the first failure, in the order of the parts, after which no later file is made.
[[nodiscard]] std::error_code write_part_files(UnpackedFolder& folder, const SourceParts& parts,
                                               std::span<const std::uint8_t> source,
                                               const std::function<void()>& after_each,
                                               std::vector<ManifestPart>& records);

}  // namespace kit

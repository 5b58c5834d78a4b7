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
// closed. The files are made on the calling thread in the order of the parts, so that their names are the ones one
// at a time gives them, and decoded into several at once, on up to the processors the run may use, at most as many
// ahead of those synced as a run that works ahead holds (util/work_ahead_in_order.hpp); each is synced and closed on
// the calling thread in the order of the parts, in rounds while nothing else is written, then `go_on` says whether
// to go on, and `records` takes its record.
// Gives the first failure in the order of the parts; the files made after it are left to the folder to remove.
[[nodiscard]] std::error_code write_part_files(UnpackedFolder& folder, const SourceParts& parts,
                                               std::span<const std::uint8_t> source,
                                               const std::function<bool()>& go_on,
                                               std::vector<ManifestPart>& records);

}  // namespace kit

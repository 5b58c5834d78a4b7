#pragma once

#include "kitrepack/unpacked_folder.hpp"
#include "manifest/manifest.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kit {

// The source rebuilt from the folder: the parts that did not change as the source stores them, each changed one
// stored again in its form (compressed with the kit's optimal encoder, padded to its sector), the bytes before,
// between and after them from the source, and a table archive's table with the new offsets.
struct RebuiltSource {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> stored_lengths;  // of every part in the result
};

// Throws a Refusal: a changed part that cannot be stored in its form, a result of 4 GiB or more.
[[nodiscard]] RebuiltSource rebuild(const Manifest& manifest, std::span<const std::uint8_t> source,
                                    const std::vector<PartFile>& files, const std::string& source_name);

// Unpacks `result` again in memory and compares every part with the folder's files: the manifest that describes
// the result, with the folder's file names, or a Refusal naming the first part that does not come back.
[[nodiscard]] Manifest checked_manifest(const Manifest& manifest, const RebuiltSource& result,
                                        const std::vector<PartFile>& files, const std::string& source_name);

}  // namespace kit

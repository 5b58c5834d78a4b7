#pragma once

#include "kitrepack/unpacked_folder.hpp"
#include "manifest/manifest.hpp"
#include "util/file.hpp"
#include "util/file_blocks.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The source rebuilt from the folder, as it went to its result.
struct RebuiltSource {
    Manifest manifest;  // that describes the result, checked, with the folder's file names
    std::vector<std::uint32_t> stored_lengths;  // of every part in the result
};

// Rebuilds the source, the open file `source`, from the folder's files, handing the result's bytes to `out` in order
// as they are made, so that no whole of it is held: the parts that did not change as the source stores them, read
// from it a block at a time; each changed one stored again in its form (compressed with the kit's optimal encoder,
// padded to its sector), several at once ahead of the result (for_each_stored_in_order), held from then until it
// is written (a table archive's, whose sizes make its table, all before it); the bytes before and after them from
// the source; a table archive's table with the new offsets. The result is checked on the way as kitunpack would
// take it apart (ResultCheck). Throws a Refusal: a changed part that cannot be stored in its form, a result of 4 GiB
// or more, one that does not unpack into the folder's parts again.
[[nodiscard]] RebuiltSource rebuild(const Manifest& manifest, const File& source, const std::vector<PartFile>& files,
                                    const std::string& source_name, const TakeBlock& out);

}  // namespace kit

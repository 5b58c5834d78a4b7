#pragma once

#include "kitrepack/result_check.hpp"
#include "kitrepack/unpacked_folder.hpp"
#include "manifest/manifest.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace kit {

// What is done with each part in turn: `stored` holds a changed part as the result stores it again, nothing for one
// that did not change.
using TakeStored = std::function<void(std::size_t index, std::optional<StoredPart>& stored)>;

// Stores the changed parts of the manifest's again (compressed with the kit's optimal encoder and padded to its
// sector, or as they are), several at once ahead of `take`, which gets every part on the calling thread in the
// order of the manifest. The parts stored and not yet taken are bounded as a run that works ahead bounds them
// (util/work_ahead_in_order.hpp), and each encoder gets its share of the processors the run may use. A part that
// cannot be stored throws its Refusal in its turn, as does what `take` throws, once the work ahead has stopped.
void for_each_stored_in_order(const Manifest& manifest, const std::vector<PartFile>& files, const TakeStored& take);

}  // namespace kit

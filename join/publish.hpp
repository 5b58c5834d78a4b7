#pragma once

#include "util/file.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// Prints the listing of a result and flushes it, then puts the result at `target` (see ResultFile). A listing
// that cannot be written leaves the target as it was, so that a failed run never hides a changed file; a
// failed write is reported on a line of its own. True when the result is in place and listed.
[[nodiscard]] bool publish(std::string_view listing, const std::string& target,
                           const std::optional<FileStatus>& existing, std::span<const std::uint8_t> bytes);

}  // namespace kit

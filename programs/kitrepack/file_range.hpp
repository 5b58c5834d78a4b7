#pragma once

#include "util/file.hpp"
#include "util/file_blocks.hpp"

#include <cstdint>
#include <span>
#include <system_error>

namespace kit {

// Reads `count` bytes of `file` from `offset` on through `buffer`, handing each block to `take`, and leaves the
// file's position as it was: several threads may read one source so (util/file.hpp's read_exact_at).
[[nodiscard]] std::error_code read_range(const File& file, std::uint64_t offset, std::uint64_t count,
                                         std::span<std::uint8_t> buffer, const TakeBlock& take);

}  // namespace kit

#pragma once

#include <cstdint>

namespace kit {

// The largest file the delta coding's programs take, 2 GiB - 1: a length must fit a signed 32-bit count.
inline constexpr std::uint64_t delta_max_file_size = 0x7FFFFFFF;

}  // namespace kit

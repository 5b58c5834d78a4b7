#pragma once

#include <cstdint>
#include <span>

namespace kit {

// Byte-wise delta coding of one stretch of a file into `out` (as long as `in`): each byte becomes itself minus
// the byte before it, modulo 256, where the byte before the first is `previous` (0 at the start of a file, so
// that byte 0 stays). Gives the stretch's last byte, the `previous` of the next one.
std::uint8_t delta_encode(std::span<const std::uint8_t> in, std::uint8_t previous, std::span<std::uint8_t> out);

}  // namespace kit

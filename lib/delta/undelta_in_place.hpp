#pragma once

#include <cstdint>
#include <span>

namespace kit {

// Undoes byte-wise delta coding: every byte becomes the sum modulo 256 of
// itself and all bytes before it.
void undelta_in_place(std::span<std::uint8_t> bytes);

}  // namespace kit

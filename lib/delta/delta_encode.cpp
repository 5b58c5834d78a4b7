#include "delta/delta_encode.hpp"

#include <cstddef>

namespace kit {

std::uint8_t delta_encode(std::span<const std::uint8_t> in, std::uint8_t previous, std::span<std::uint8_t> out) {
    if (in.empty()) return previous;
    out[0] = static_cast<std::uint8_t>(in[0] - previous);
    // Each byte depends only on the input, so the compiler makes this a vector loop.
    for (std::size_t i = 1; i < in.size(); ++i) out[i] = static_cast<std::uint8_t>(in[i] - in[i - 1]);
    return in.back();
}

}  // namespace kit

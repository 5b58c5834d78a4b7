#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kit {

// Whether every stream of `input` holds `pattern` in its literals alone: in
// every way of cutting the input into literals and references, some four
// bytes of the input that spell it are four literals of one group, which
// stand side by side in the stream. Or `lead` (the bytes before the stream)
// holds it. Such an input has no stream without the pattern, and this is
// found from the lengths of its matches alone, long before a search for the
// shortest stream without it. The converse does not hold: where the only
// distance of a reference names a window position whose low byte completes
// the pattern, the search that follows finds no stream either. The matches
// are found on up to `threads` threads.
[[nodiscard]] bool literals_force_pattern(std::span<const std::uint8_t> input, const std::array<std::uint8_t, 4>& pattern,
                                          std::span<const std::uint8_t> lead, unsigned threads = 1);

}  // namespace kit

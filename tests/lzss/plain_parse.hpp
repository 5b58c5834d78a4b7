#pragma once

#include "lzss/lzss_format.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// The plain forms of what the optimal encoder finds quickly, for the tests and the fuzzer to hold it to.
namespace kit::test {

// The longest match at every position, from every one of the 4096 distances in turn: along one distance the
// match at a position is one longer than the match a byte on, or none.
inline std::vector<std::size_t> longest_by_every_distance(std::span<const std::uint8_t> input) {
    std::vector<std::size_t> longest(input.size());
    std::vector<std::size_t> run(input.size() + 1);
    for (std::size_t distance = 1; distance <= lzss_history; ++distance) {
        run[input.size()] = 0;
        for (std::size_t position = input.size(); position-- > 0;) {
            const std::uint8_t source = position < distance ? 0 : input[position - distance];
            run[position] = source == input[position] ? std::min(lzss_max_length, run[position + 1] + 1) : 0;
            longest[position] = std::max(longest[position], run[position]);
        }
    }
    return longest;
}

// The stream's size for the fewest bits of any parse over those longest matches, by the plain programme: every
// item at every position, from the end.
inline std::size_t shortest_stream_size(const std::vector<std::size_t>& longest) {
    std::vector<std::uint64_t> bits(longest.size() + 1);
    for (std::size_t position = longest.size(); position-- > 0;) {
        bits[position] = lzss_literal_bits + bits[position + 1];
        for (std::size_t length = lzss_min_length; length <= longest[position]; ++length) {
            bits[position] = std::min(bits[position], lzss_reference_bits + bits[position + length]);
        }
    }
    return static_cast<std::size_t>((bits[0] + 7) / 8);
}

}  // namespace kit::test

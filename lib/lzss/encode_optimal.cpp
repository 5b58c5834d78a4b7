#include "lzss/encode_optimal.hpp"

#include "lzss/match_finder.hpp"
#include "lzss/stream_writer.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace kit {
namespace {

// The length of the longest match at every position. A match at one
// position is a match one shorter at the next, so the longest at the next
// bounds the longest here, and its distance is the first to try: the
// positions are searched backwards, a block at a time, once the block's
// positions are all in the finder.
std::vector<std::uint8_t> longest_matches(std::span<const std::uint8_t> input) {
    constexpr std::size_t block = 64;
    static_assert(block <= MatchFinder::lookahead);
    std::vector<std::uint8_t> lengths(input.size());
    MatchFinder finder(input);
    for (std::size_t start = 0; start < input.size(); start += block) {
        const std::size_t end = std::min(input.size(), start + block);
        for (std::size_t position = start; position < end; ++position) finder.insert(position);
        Match match;
        std::size_t bound = lzss_max_length;  // nothing is known of the next block's first position yet
        for (std::size_t position = end; position-- > start;) {
            match = finder.longest(position, match.distance, bound);
            lengths[position] = static_cast<std::uint8_t>(match.length);
            // Below lzss_min_length the finder may miss a match, but none here is then longer than that.
            bound = std::max(match.length, lzss_min_length - 1) + 1;
        }
    }
    return lengths;
}

// Replaces each position's longest match by the length of the item a
// shortest parse from there on starts with (1: a literal). Every length from
// 3 up to the longest is a match at the same distance, so it tries each. The
// costs are needed only as far ahead as an item reaches.
void choose_items(std::vector<std::uint8_t>& lengths) {
    constexpr std::size_t ring = 32;  // a power of two above the longest reach
    std::array<std::uint64_t, ring> cost{};
    for (std::size_t position = lengths.size(); position-- > 0;) {
        std::uint64_t best = lzss_literal_bits + cost[(position + 1) & (ring - 1)];
        std::uint8_t choice = 1;
        for (std::size_t length = lzss_min_length; length <= lengths[position]; ++length) {
            const std::uint64_t bits = lzss_reference_bits + cost[(position + length) & (ring - 1)];
            if (bits <= best) {
                best = bits;
                choice = static_cast<std::uint8_t>(length);
            }
        }
        cost[position & (ring - 1)] = best;
        lengths[position] = choice;
    }
}

}  // namespace

std::error_code encode_lzss_optimal(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                    ByteSink& output) {
    std::vector<std::uint8_t> items = longest_matches(input);
    choose_items(items);
    // The distances again, found where the chosen references start: the longest match there is at least as long.
    MatchFinder finder(input);
    StreamWriter writer(output);
    std::size_t distance = 0;
    for (std::size_t position = 0; position < input.size();) {
        const std::size_t length = items[position];
        if (length == 1) {
            writer.literal(input[position]);
        } else {
            distance = finder.longest(position, distance).distance;
            const std::uint32_t field = reference_field(addressing, distance, position);
            writer.reference(reference_low(field), reference_high(field, length));
        }
        for (const std::size_t end = position + length; position < end; ++position) finder.insert(position);
    }
    return writer.finish();
}

}  // namespace kit

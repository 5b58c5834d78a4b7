#include "lzss/encode_optimal.hpp"

#include "lzss/block_match_finder.hpp"
#include "lzss/block_stretches.hpp"
#include "lzss/hybrid_match_finder.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/stream_writer.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace kit {
namespace {

constexpr std::size_t block = BlockMatchFinder::block;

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

// The first item of the parse that starts in each stretch of blocks, for `stretches` stretches as
// for_each_stretch makes them.
std::vector<std::size_t> first_items(const std::vector<std::uint8_t>& items, std::size_t blocks,
                                     std::size_t stretches) {
    std::vector<std::size_t> firsts;
    std::size_t position = 0;
    for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
        const std::size_t start = stretch_start(blocks, stretches, stretch) * block;
        while (position < start) position += items[position];
        firsts.push_back(position);
    }
    return firsts;
}

// A reference's distance less one, in the two bytes after its length, which lie inside it and so start no item.
void keep_distance(std::vector<std::uint8_t>& items, std::size_t position, std::size_t distance) {
    items[position + 1] = static_cast<std::uint8_t>((distance - 1) & 0xFF);
    items[position + 2] = static_cast<std::uint8_t>((distance - 1) >> 8);
}

std::size_t kept_distance(const std::vector<std::uint8_t>& items, std::size_t position) {
    return (std::size_t{items[position + 1]} | std::size_t{items[position + 2]} << 8) + 1;
}

// Keeps the distance of each reference of the parse in blocks [first, end), from `next`, the first item there.
// Most are found quickly on hash chains, as only the parse's references are searched; a block whose searches try
// more than a few candidates a position, which a content can make thousands, is found by the block finder.
void keep_distances(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& items, std::size_t first,
                    std::size_t end, std::size_t next) {
    constexpr std::size_t candidates_per_block = 16 * block;
    MatchFinder chains(input);
    for (std::size_t position = first * block - std::min(first * block, lzss_history); position < first * block;
         ++position) {
        chains.insert(position);
    }
    BlockMatchFinder sorted(input);
    std::vector<Match> matches(block);
    std::size_t distance = 0;
    for (std::size_t index = first; index < end; ++index) {
        const std::size_t start = index * block;
        const std::size_t tried_before = chains.candidates_tried();
        bool found = false;  // every match of the block is in `matches`
        for (std::size_t position = start; position < std::min(input.size(), start + block); ++position) {
            if (position == next) {
                const std::size_t length = items[position];
                if (length != 1) {
                    if (!found && chains.candidates_tried() - tried_before > candidates_per_block) {
                        sorted.find(index, matches);
                        found = true;
                    }
                    distance = found ? matches[position - start].distance : chains.longest(position, distance).distance;
                    keep_distance(items, position, distance);
                }
                next += length;
            }
            chains.insert(position);
        }
    }
}

}  // namespace

std::error_code encode_lzss_optimal(std::span<const std::uint8_t> input, LzssAddressing addressing, ByteSink& output,
                                    unsigned threads) {
    // The longest match at every position, then the parse, then the distances of the parse's references, found
    // again, as a byte a position is all the memory there is for them.
    std::vector<std::uint8_t> items = longest_match_lengths(input, threads);
    const std::size_t blocks = (input.size() + block - 1) / block;
    const std::size_t stretches = stretch_count(blocks, threads);
    choose_items(items);
    const std::vector<std::size_t> firsts = first_items(items, blocks, stretches);
    for_each_stretch(blocks, stretches, [&](std::size_t stretch, std::size_t first, std::size_t end) {
        keep_distances(input, items, first, end, firsts[stretch]);
    });
    StreamWriter writer(output);
    for (std::size_t position = 0; position < input.size();) {
        const std::size_t length = items[position];
        if (length == 1) {
            writer.literal(input[position]);
        } else {
            const std::uint32_t field = reference_field(addressing, kept_distance(items, position), position);
            writer.reference(reference_low(field), reference_high(field, length));
        }
        position += length;
    }
    return writer.finish();
}

}  // namespace kit

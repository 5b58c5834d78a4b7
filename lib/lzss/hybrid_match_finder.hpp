#pragma once

#include "lzss/block_match_finder.hpp"
#include "lzss/match_finder.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kit {

// The longest match at every position of a block, as BlockMatchFinder gives
// it, found on hash chains while they stay cheap: a block whose searches try
// more than `budget` candidates a position so far (with one window's walk to
// spare, and never more than `budget` a position over the whole block) is
// thrown away and found by the block finder. A position so costs at most the
// budget, its share of one search more (two chains of a window) and the block
// finder's constant, whatever the content; ordinary content only the first.
//
// The blocks are taken in order from the one given first; the chains start
// from the window before it, so that a stretch of blocks can be found apart
// from the others.
class HybridMatchFinder {
public:
    static constexpr std::size_t block = BlockMatchFinder::block;
    static constexpr std::size_t default_budget = 16;

    HybridMatchFinder(std::span<const std::uint8_t> input, std::size_t first_block,
                      std::size_t budget = default_budget);

    // The longest match at each position of block `index`, the one after the block found before (the first:
    // `first_block`); a length below lzss_min_length is 0. The distance is one of a longest match.
    void find(std::size_t index, std::span<Match> matches);

    // How many blocks went over the budget: what a content made to share chains drives up.
    [[nodiscard]] std::size_t blocks_sorted() const { return blocks_sorted_; }

private:
    bool find_on_chains(std::size_t start, std::size_t end, std::span<Match> matches);

    std::span<const std::uint8_t> input_;
    std::size_t budget_;
    std::size_t candidates_per_block_;
    MatchFinder chains_;
    BlockMatchFinder sorted_;
    std::size_t blocks_sorted_ = 0;
};

// The length of the longest match at every position (0 below lzss_min_length), as HybridMatchFinder finds them,
// in stretches of blocks on up to `threads` threads.
[[nodiscard]] std::vector<std::uint8_t> longest_match_lengths(std::span<const std::uint8_t> input, unsigned threads);

}  // namespace kit

#include "lzss/hybrid_match_finder.hpp"

#include "lzss/block_stretches.hpp"

#include <algorithm>
#include <limits>

namespace kit {
namespace {

// The positions are inserted a group at a time and searched backwards within it: each search then skips at most
// a group's later positions at the head of its chains, and is bounded by the match found after it.
constexpr std::size_t group = 32;

static_assert(group <= MatchFinder::lookahead, "a search may follow only so many inserts past it");

}  // namespace

HybridMatchFinder::HybridMatchFinder(std::span<const std::uint8_t> input, std::size_t first_block,
                                     std::size_t budget)
    : input_(input),
      budget_(budget),
      candidates_per_block_(budget > std::numeric_limits<std::size_t>::max() / block
                                ? std::numeric_limits<std::size_t>::max()
                                : budget * block),
      chains_(input), sorted_(input) {
    const std::size_t start = std::min(first_block * block, input.size());
    for (std::size_t position = start - std::min(start, lzss_history); position < start; ++position) {
        chains_.insert(position);
    }
}

// Finds the block [start, end) on the chains, inserting it whole; false once the searches go over the budget. The
// budget is spent as the searches go, with one window's walk to spare: a content that floods the chains gives up
// after a search or two, not after a block's budget, and ordinary content is not thrown off by one costly search.
bool HybridMatchFinder::find_on_chains(std::size_t start, std::size_t end, std::span<Match> matches) {
    const std::size_t tried_before = chains_.candidates_tried();
    std::size_t allowed = std::min(lzss_history, candidates_per_block_);
    bool within = true;
    for (std::size_t group_start = start; group_start < end; group_start += group) {
        const std::size_t group_end = std::min(end, group_start + group);
        for (std::size_t position = group_start; position < group_end; ++position) chains_.insert(position);
        if (!within) continue;  // the rest of the block goes on the chains all the same, for the blocks after
        // A match at a position goes on at the next one, a byte shorter, at the same distance: so none is more
        // than a byte longer than the next one's. A next one below lzss_min_length may have a shorter match the
        // chains do not find, and so bounds none below that.
        Match next{0, lzss_max_length - 1};
        for (std::size_t position = group_end; within && position-- > group_start;) {
            const std::size_t bound = std::max(lzss_min_length, next.length + 1);
            next = chains_.longest(position, next.distance, bound);
            if (next.length < lzss_min_length) next = {};
            matches[position - start] = next;
            allowed += std::min(budget_, candidates_per_block_ - allowed);
            within = chains_.candidates_tried() - tried_before <= allowed;
        }
    }
    return within;
}

void HybridMatchFinder::find(std::size_t index, std::span<Match> matches) {
    const std::size_t start = index * block;
    const std::size_t end = std::min(input_.size(), start + block);
    if (find_on_chains(start, end, matches)) return;
    ++blocks_sorted_;
    sorted_.find(index, matches);
}

std::vector<std::uint8_t> longest_match_lengths(std::span<const std::uint8_t> input, unsigned threads) {
    constexpr std::size_t block = HybridMatchFinder::block;
    std::vector<std::uint8_t> lengths(input.size());
    const std::size_t blocks = (input.size() + block - 1) / block;
    for_each_stretch(blocks, stretch_count(blocks, threads), [&](std::size_t, std::size_t first, std::size_t end) {
        HybridMatchFinder finder(input, first);
        std::vector<Match> matches(block);
        for (std::size_t index = first; index < end; ++index) {
            finder.find(index, matches);
            const std::size_t start = index * block;
            for (std::size_t at = 0; at < std::min(block, input.size() - start); ++at) {
                lengths[start + at] = static_cast<std::uint8_t>(matches[at].length);
            }
        }
    });
    return lengths;
}

}  // namespace kit

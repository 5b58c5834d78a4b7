#include "lzss/match_finder.hpp"

#include <algorithm>

namespace kit {
namespace {

// Makes `best` the longest of it and the matches, up to `most` bytes, whose sources start in the zero history.
void longest_in_history(std::span<const std::uint8_t> input, std::size_t position, std::size_t most, Match& best) {
    // Only the nearest `most` can match beyond the zero run, and the farthest stands for all the others, which
    // match exactly the run.
    const std::size_t near_end = std::min(lzss_history, position + most);
    for (std::size_t distance = position + 1; distance <= near_end; ++distance) {
        const std::size_t length = history_match_length(input, distance, position, most);
        if (length > best.length) best = {distance, length};
    }
    if (near_end < lzss_history) {
        const std::size_t length = zero_run(input, position, most);
        if (length > best.length) best = {near_end + 1, length};
    }
}

}  // namespace

MatchFinder::MatchFinder(std::span<const std::uint8_t> input)
    : input_(input), heads_(std::size_t{1} << hash_bits, none), links_(slots, none),
      long_heads_(std::size_t{1} << hash_bits, none), long_links_(slots, none) {}

void MatchFinder::walk(const std::vector<std::uint32_t>& links, std::uint32_t candidate, std::size_t position,
                       std::size_t cap, Match& best) const {
    while (candidate != none && candidate >= position) candidate = links[candidate % slots];
    for (; candidate != none && position - candidate <= lzss_history; candidate = links[candidate % slots]) {
        ++tried_;
        // A candidate that differs where the best so far ends cannot beat it; most fail here.
        if (input_[candidate + best.length] != input_[position + best.length]) continue;
        const std::size_t length = match_length(input_, candidate, position, cap);
        if (length > best.length) {
            best = {position - candidate, length};
            if (length == cap) return;
        }
    }
}

Match MatchFinder::longest(std::size_t position, std::size_t hint, std::size_t bound) const {
    Match best;
    const std::size_t most = std::min(limit(position), bound);
    if (most < lzss_min_length) return best;
    if (hint != 0) {
        // As long as the match to beat, it makes most candidates fail at their first byte.
        best = {hint, hint > position ? history_match_length(input_, hint, position, most)
                                      : match_length(input_, position - hint, position, most)};
        if (best.length == most) return best;
    }
    // A longer match of long_key bytes or more is among the positions of the long chain; only when that holds
    // none, and the match to beat is shorter, must the short chain be walked, and only up to long_key - 1 bytes.
    if (most >= long_key) {
        walk(long_links_, long_heads_[long_hash(position)], position, most, best);
        if (best.length == most) return best;
    }
    if (best.length + 1 < long_key) walk(links_, heads_[hash(position)], position, std::min(most, long_key - 1), best);
    if (position < lzss_history) longest_in_history(input_, position, most, best);
    return best;
}

}  // namespace kit

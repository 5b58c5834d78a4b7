#pragma once

#include "lzss/lzss_format.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

namespace kit {

struct Match {
    std::size_t distance = 0;
    std::size_t length = 0;  // below lzss_min_length: no match
};

// Lengths of matches in `input` as the decoder sees it: 4096 zero bytes, then the input.

// Of the match with a source inside the input, up to `limit`.
[[nodiscard]] inline std::size_t match_length(std::span<const std::uint8_t> input, std::size_t source,
                                              std::size_t position, std::size_t limit) {
    std::size_t length = 0;
    // Eight bytes at a time while they lie inside the input: the first that differs ends the match.
    if constexpr (std::endian::native == std::endian::little) {
        for (; length < limit && input.size() - position - length >= 8; length += 8) {
            std::uint64_t source_bytes = 0;
            std::uint64_t bytes = 0;
            std::memcpy(&source_bytes, input.data() + source + length, 8);
            std::memcpy(&bytes, input.data() + position + length, 8);
            if (const std::uint64_t differ = source_bytes ^ bytes; differ != 0) {
                return std::min(limit, length + static_cast<std::size_t>(std::countr_zero(differ)) / 8);
            }
        }
        if (length >= limit) return limit;
    }
    while (length < limit && input[source + length] == input[position + length]) ++length;
    return length;
}

// Of the match with a source `distance` back that starts in the zero history.
[[nodiscard]] inline std::size_t history_match_length(std::span<const std::uint8_t> input, std::size_t distance,
                                                      std::size_t position, std::size_t limit) {
    std::size_t length = 0;
    for (; length < limit; ++length) {
        const std::size_t source = position + length;  // as an index into the history and input, minus 4096
        const std::uint8_t byte = source < distance ? 0 : input[source - distance];
        if (byte != input[position + length]) break;
    }
    return length;
}

// The zero run at `position`, up to `limit`: what every source deep in the history matches.
[[nodiscard]] inline std::size_t zero_run(std::span<const std::uint8_t> input, std::size_t position,
                                          std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && input[position + length] == 0) ++length;
    return length;
}

// Finds every earlier occurrence, up to lzss_history bytes back, of the bytes
// at a position, as the decoder sees its history: 4096 zero bytes, then the
// input. A match may run on into the bytes it produces itself. Chains link
// the positions whose first four bytes, and those whose first three, hash
// alike; a search walks the first to the end of the window, and the second
// only when that found nothing, until it finds three bytes: nothing that
// matches is ever missed.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const std::uint8_t> input);

    // Positions are inserted in order, each after the searches at it; `longest` at a position may also
    // follow the inserts of up to `lookahead` positions from it on.
    void insert(std::size_t position);

    // The longest match at `position`. A match one position away mostly goes on here at the same distance:
    // tried first as `hint`, it often proves as long as any can be. No match is longer than `bound`, so the
    // search ends at the first that long.
    [[nodiscard]] Match longest(std::size_t position, std::size_t hint = 0,
                                std::size_t bound = lzss_max_length) const;

    static constexpr std::size_t lookahead = lzss_history;

    // How many candidates the searches have tried so far: what a content made to share chains drives up.
    [[nodiscard]] std::size_t candidates_tried() const { return tried_; }

    // Calls `visit(distance, length)` for every distance with a match of at
    // least lzss_min_length bytes, nearest first.
    template <class Visit>
    void for_each(std::size_t position, Visit visit) const;

private:
    static constexpr int hash_bits = 13;
    static constexpr std::uint32_t none = UINT32_MAX;
    // The links of a window and of the positions inserted beyond it.
    static constexpr std::size_t slots = lzss_history + lookahead;
    // A match of `long_key` bytes or more shares them, and so a hash of them, with the position.
    static constexpr std::size_t long_key = 4;

    [[nodiscard]] std::size_t limit(std::size_t position) const {
        return std::min(lzss_max_length, input_.size() - position);
    }
    [[nodiscard]] std::size_t hash(std::size_t position) const {
        const std::uint32_t key = std::uint32_t{input_[position]} | std::uint32_t{input_[position + 1]} << 8 |
                                  std::uint32_t{input_[position + 2]} << 16;
        return (key * 2654435761u) >> (32 - hash_bits);
    }
    [[nodiscard]] std::size_t long_hash(std::size_t position) const {
        std::uint64_t key = 0;
        if (std::endian::native == std::endian::little && input_.size() - position >= 8) {
            std::memcpy(&key, input_.data() + position, 8);
            key &= (std::uint64_t{1} << 8 * long_key) - 1;
        } else {
            for (std::size_t k = long_key; k-- > 0;) key = key << 8 | input_[position + k];
        }
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - hash_bits));
    }
    // Walks one chain for a match longer than `best`, up to `cap` bytes.
    void walk(const std::vector<std::uint32_t>& links, std::uint32_t candidate, std::size_t position,
              std::size_t cap, Match& best) const;
    std::span<const std::uint8_t> input_;
    std::vector<std::uint32_t> heads_;  // the latest position of each hash
    std::vector<std::uint32_t> links_;  // per slot: the position before, of the same hash
    std::vector<std::uint32_t> long_heads_;  // the same for the hash of long_key bytes
    std::vector<std::uint32_t> long_links_;
    mutable std::size_t tried_ = 0;
};

inline void MatchFinder::insert(std::size_t position) {
    if (input_.size() - position < lzss_min_length) return;
    std::uint32_t& head = heads_[hash(position)];
    links_[position % slots] = head;
    head = static_cast<std::uint32_t>(position);
    if (input_.size() - position < long_key) return;
    std::uint32_t& long_head = long_heads_[long_hash(position)];
    long_links_[position % slots] = long_head;
    long_head = static_cast<std::uint32_t>(position);
}

template <class Visit>
void MatchFinder::for_each(std::size_t position, Visit visit) const {
    const std::size_t most = limit(position);
    if (most < lzss_min_length) return;
    for (std::uint32_t candidate = heads_[hash(position)];
         candidate != none && position - candidate <= lzss_history; candidate = links_[candidate % slots]) {
        const std::size_t length = match_length(input_, candidate, position, most);
        if (length >= lzss_min_length) visit(position - candidate, length);
    }
    if (position >= lzss_history) return;
    // Sources that start in the zero history. Beyond `most` bytes back, a source is zeros all the match long.
    const std::size_t deep = zero_run(input_, position, most);
    for (std::size_t distance = position + 1; distance <= lzss_history; ++distance) {
        const std::size_t length =
            distance - position <= most ? history_match_length(input_, distance, position, most) : deep;
        if (length >= lzss_min_length) visit(distance, length);
    }
}

}  // namespace kit

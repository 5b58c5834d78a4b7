#pragma once

#include "lzss/lzss_format.hpp"
#include "lzss/match_finder.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kit {

// Finds the longest match, up to lzss_max_length bytes, at every position of
// the input as the decoder sees it (4096 zero bytes, then the input), a block
// of lzss_history positions at a time, in the same number of steps whatever
// the bytes are.
//
// A block's positions are sorted by their first lzss_max_length bytes and
// merged with the block before's: every source a position of the block may
// copy from lies in the two. Of all the positions of a sorted list, the one
// that shares the most leading bytes with a given one is next to it, above or
// below, among those that qualify; so the longest match of a position is with
// the nearest of its window in that order, on either side. One sweep through
// the list each way finds them, with a stack of the sources that may still be
// the nearest for the sources of the block and one for those of the block
// before: each key goes on and off each stack at most once a sweep, and a
// search of the second halves it, at most 12 steps.
class BlockMatchFinder {
public:
    static constexpr std::size_t block = lzss_history;

    explicit BlockMatchFinder(std::span<const std::uint8_t> input);

    // The longest match at each position of block `index` (from index * block on), one in `matches` for each
    // of its positions; a length below lzss_min_length is 0. Of the sources as long, the nearest of the two
    // sides. Quickest for the blocks in order, each after the one before.
    void find(std::size_t index, std::span<Match> matches);

    [[nodiscard]] std::size_t blocks() const { return (input_.size() + block - 1) / block; }

private:
    // A position's first lzss_max_length bytes as numbers that compare as the bytes do, the last two above the
    // position, in the decoder's terms: the 4096 zero bytes start at 0.
    struct Key {
        std::uint64_t high;
        std::uint64_t middle;
        std::uint64_t tail;
        [[nodiscard]] std::uint32_t position() const { return static_cast<std::uint32_t>(tail); }
    };
    struct SortsBefore {
        bool operator()(const Key& a, const Key& b) const {
            if (a.high != b.high) return a.high < b.high;
            if (a.middle != b.middle) return a.middle < b.middle;
            return a.tail < b.tail;
        }
    };
    [[nodiscard]] Key key_at(std::size_t position) const;
    [[nodiscard]] static std::uint8_t byte_of(const Key& key, std::size_t k);
    void sort_block(std::size_t virtual_index, std::vector<Key>& keys);
    [[nodiscard]] static std::size_t shared_bytes(const Key& a, const Key& b);

    std::span<const std::uint8_t> input_;
    std::vector<Key> before_;  // the sorted positions of the block before the current one
    std::size_t before_index_ = SIZE_MAX;  // whose block that is, counted with the zero history as block 0
    std::vector<Key> current_;
    std::vector<Key> spare_;  // for the sort
    std::vector<Key> merged_;  // the two blocks' positions, sorted
    // The sources that may still be the nearest on one side of a position, of its block and of the block before.
    struct Source {
        std::uint32_t position;
        std::uint32_t rank;  // in merged_
    };
    std::vector<Source> own_;  // room for a block's positions
    std::vector<Source> earlier_;
};

}  // namespace kit

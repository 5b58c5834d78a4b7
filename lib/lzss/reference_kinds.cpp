/*
 * Finds what the references at each position do to the pattern's reach, in blocks that run on
 * separate threads. Each block has its own finder and writes only its own stretch of the shared
 * length array; the positions that need full outcomes come back through futures. gather() joins a
 * wave in order, moves found() past it and starts the next.
 */
#include "lzss/reference_kinds.hpp"

#include "lzss/own_thread.hpp"

#include <algorithm>

namespace kit {
namespace {

constexpr std::size_t block = 65536;

// The block's positions from `first` on, into `longest` and the specials returned.
std::vector<PositionReferences::Special> find_block(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                                    const std::array<std::uint8_t, 4>& pattern,
                                                    const PatternAutomaton& automaton, std::size_t first,
                                                    std::vector<std::uint8_t>& longest, std::uint8_t special_bit) {
    const std::size_t end = std::min(input.size(), first + block);
    MatchFinder finder(input);
    // Earlier positions are inserted but not searched, so that matches can reach back across the
    // block's start: a block at 65536 inserts from 61440 on.
    for (std::size_t done = first - std::min(first, lzss_history); done < first; ++done) finder.insert(done);
    ReferenceKinds kinds(pattern, automaton);
    std::vector<PositionReferences::Special> specials;
    for (std::size_t position = first; position < end; ++position) {
        // The search must come before the insert, or the position could meet itself as a
        // candidate.
        kinds.find(input, finder, addressing, position);
        finder.insert(position);
        longest[position] = static_cast<std::uint8_t>(kinds.longest());
        if (!kinds.harmless() && kinds.longest() >= lzss_min_length) {
            longest[position] = static_cast<std::uint8_t>(longest[position] | special_bit);
            specials.push_back({position, kinds.all_outcomes()});
        }
    }
    return specials;
}

}  // namespace

PositionReferences::PositionReferences(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                       const std::array<std::uint8_t, 4>& pattern, const PatternAutomaton& automaton,
                                       unsigned threads)
    : input_(input), addressing_(addressing), pattern_(pattern), automaton_(automaton),
      at_once_(std::max(1u, threads)), longest_(input.size()) {
    start_wave();
    gather();
}

// The blocks of the wave from found() on, the earliest first; the one being written by its threads while the
// programme reads the wave before, whose bytes of longest_ are others.
void PositionReferences::start_wave() {
    const std::size_t end = std::min(input_.size(), found_ + at_once_ * block);
    for (std::size_t first = found_; first < end; first += block) {
        // The task keeps `this`, so the object must stay where it is while a wave runs.
        wave_.push_back(on_own_thread([this, first] {
            return find_block(input_, addressing_, pattern_, automaton_, first, longest_, special_bit);
        }));
    }
}

void PositionReferences::gather() {
    for (std::future<std::vector<Special>>& one : wave_) {
        // Taking the blocks in order keeps special_ sorted by position, which the binary search in
        // outcomes() needs. Growing it can invalidate references that outcomes() returned earlier.
        const std::vector<Special> specials = one.get();
        special_.insert(special_.end(), specials.begin(), specials.end());
    }
    wave_.clear();
    // Must advance before start_wave, which begins at found_. With 200000 bytes and two threads it
    // goes to 131072, then 200000, after which no block is started.
    found_ = std::min(input_.size(), found_ + at_once_ * block);
    start_wave();
}

}  // namespace kit

#include "lzss/reference_kinds.hpp"

#include "lzss/own_thread.hpp"

#include <future>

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
    for (std::size_t done = first - std::min(first, lzss_history); done < first; ++done) finder.insert(done);
    ReferenceKinds kinds(pattern, automaton);
    std::vector<PositionReferences::Special> specials;
    for (std::size_t position = first; position < end; ++position) {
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
    : longest_(input.size()) {
    // As many blocks at once as there are threads, the earliest first, each wave gathered in order.
    const std::size_t at_once = std::max(1u, threads);
    for (std::size_t wave = 0; wave < input.size(); wave += at_once * block) {
        std::vector<std::future<std::vector<Special>>> blocks;
        for (std::size_t first = wave; first < std::min(input.size(), wave + at_once * block); first += block) {
            blocks.push_back(on_own_thread([&, first] {
                return find_block(input, addressing, pattern, automaton, first, longest_, special_bit);
            }));
        }
        for (std::future<std::vector<Special>>& one : blocks) {
            const std::vector<Special> specials = one.get();
            special_.insert(special_.end(), specials.begin(), specials.end());
        }
    }
}

}  // namespace kit

#include "lzss/literal_pattern.hpp"

#include "lzss/hybrid_match_finder.hpp"
#include "lzss/pattern_automaton.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace kit {
namespace {

// The parses reach a position with some items of the open group taken, and
// the literals since the last reference or flag byte reach some way into
// the pattern: one bit for each of the 8 x 4 such states.
using States = std::uint32_t;
constexpr unsigned reaches = PatternAutomaton::found;
constexpr States state_bit(unsigned items, unsigned reach) { return States{1} << (items * reaches + reach); }
// The states of the positions an item can reach, by position modulo its size.
using Ring = std::array<States, lzss_max_length + 1>;

// Takes every item from `position`, which `states` reach and whose longest match is `longest`.
void advance(const PatternAutomaton& automaton, std::uint8_t byte, States states, std::size_t longest,
             std::size_t position, Ring& ring) {
    States after_literal = 0;
    States after_reference = 0;
    for (States left = states; left != 0; left &= left - 1) {
        const auto state = static_cast<unsigned>(std::countr_zero(left));
        const unsigned items = state / reaches;
        const unsigned next_items = (items + 1) % lzss_group_items;
        // A flag byte stands before the group's first item: none of the pattern's literals run across it.
        const std::uint8_t reach = items == 0 ? 0 : static_cast<std::uint8_t>(state % reaches);
        if (const std::uint8_t after = automaton.next(reach, byte); after != PatternAutomaton::found) {
            after_literal |= state_bit(next_items, after);
        }
        after_reference |= state_bit(next_items, 0);
    }
    ring[(position + 1) % ring.size()] |= after_literal;
    for (std::size_t length = lzss_min_length; length <= longest; ++length) {
        ring[(position + length) % ring.size()] |= after_reference;
    }
}

}  // namespace

bool literals_force_pattern(std::span<const std::uint8_t> input, const std::array<std::uint8_t, 4>& pattern,
                            std::span<const std::uint8_t> lead, unsigned threads) {
    const PatternAutomaton automaton(pattern);
    if (automaton.run(0, lead) == PatternAutomaton::found) return true;
    // Four literals in a row are four bytes in a row of the input: without the pattern there, no parse spells it
    // so, and the matches need not be looked for.
    if (std::search(input.begin(), input.end(), pattern.begin(), pattern.end()) == input.end()) return false;
    const std::vector<std::uint8_t> longest = longest_match_lengths(input, threads);
    Ring ring{};
    ring[0] = state_bit(0, 0);
    for (std::size_t position = 0; position < input.size(); ++position) {
        States& here = ring[position % ring.size()];
        const States states = here;
        here = 0;
        if (states != 0) advance(automaton, input[position], states, longest[position], position, ring);
    }
    return ring[input.size() % ring.size()] == 0;
}

}  // namespace kit

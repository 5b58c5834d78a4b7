/*
 * Builds the tables that track how far bytes reach into a four-byte pattern. The automaton's
 * transitions come first; from them the flag groups derive which flag byte values each choice of
 * items leaves possible.
 */
#include "lzss/pattern_automaton.hpp"

#include <algorithm>

namespace kit {

PatternAutomaton::PatternAutomaton(const std::array<std::uint8_t, 4>& pattern) {
    for (std::uint8_t reach = 0; reach < found; ++reach) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            std::array<std::uint8_t, 4> seen{};
            std::copy_n(pattern.begin(), reach, seen.begin());
            seen[reach] = static_cast<std::uint8_t>(byte);
            // The longest end of what is seen that begins the pattern.
            std::uint8_t longest = reach + 1;
            // Stops at 0 at the latest, where nothing is left to compare. With pattern 1 1 2 3,
            // reach 2 and byte 1, three bytes fail but two fit, so the reach stays 2.
            while (longest > 0 && !std::equal(seen.begin() + (reach + 1 - longest), seen.begin() + reach + 1,
                                              pattern.begin())) {
                --longest;
            }
            next_[reach][byte] = longest;
        }
    }
}

FlagGroups::FlagGroups(const PatternAutomaton& automaton) {
    groups_.push_back({});  // closed
    for (std::uint8_t before = 0; before < PatternAutomaton::found; ++before) {
        for (std::uint8_t after = 0; after < PatternAutomaton::found; ++after) {
            std::bitset<256> values;
            for (std::size_t flags = 0; flags < 256; ++flags) {
                values[flags] = automaton.next(before, static_cast<std::uint8_t>(flags)) == after;
            }
            open_[before][after] = values.any() ? intern(0, values) : none;
        }
    }
    // Every state the opened groups lead to, each met once.
    for (std::size_t index = 1; index < groups_.size(); ++index) {
        // intern may append to groups_ here, so new states get their turn in the outer loop, and
        // groups are addressed by index because references would not survive growth.
        for (std::size_t literal = 0; literal < 2; ++literal) {
            std::bitset<256> rest;
            for (std::size_t value = 0; value < 256; ++value) {
                // The lowest bit left belongs to the next item, 1 for a literal.
                if (groups_[index].values[value] && (value & 1) == literal) rest[value >> 1] = true;
            }
            const int next = rest.none() ? none : intern(groups_[index].items + 1, rest);
            groups_[index].next[literal] = next;
        }
    }
}

int FlagGroups::intern(int items, const std::bitset<256>& values) {
    if (items == 8) return closed;
    for (std::size_t index = 1; index < groups_.size(); ++index) {
        if (groups_[index].items == items && groups_[index].values == values) return static_cast<int>(index);
    }
    groups_.push_back({items, values, {none, none}});
    return static_cast<int>(groups_.size() - 1);
}

std::uint8_t FlagGroups::unused_bits(int group) const {
    const Group& open = groups_[static_cast<std::size_t>(group)];
    std::size_t value = 0;
    while (!open.values[value]) ++value;
    // The group must be open, since closed holds no values. After 3 items, a smallest value of 2
    // gives 2 << 3 = 16.
    return static_cast<std::uint8_t>(value << open.items);
}

}  // namespace kit

#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace kit {

// How far into a four-byte pattern the bytes seen so far reach: the longest
// end of them that begins the pattern. Reaching `found` means they hold it.
class PatternAutomaton {
public:
    static constexpr std::uint8_t found = 4;

    explicit PatternAutomaton(const std::array<std::uint8_t, 4>& pattern);

    [[nodiscard]] std::uint8_t next(std::uint8_t reach, std::uint8_t byte) const { return next_[reach][byte]; }
    // `found` as soon as the bytes complete the pattern.
    [[nodiscard]] std::uint8_t run(std::uint8_t reach, std::span<const std::uint8_t> bytes) const {
        for (std::uint8_t byte : bytes) {
            if ((reach = next(reach, byte)) == found) break;
        }
        return reach;
    }

private:
    std::array<std::array<std::uint8_t, 256>, found> next_{};
};

// A flag byte stands before the items it describes, so the bytes after it
// cannot be followed through the automaton before the group is complete.
// A group is therefore opened with a promise of what its flag byte does to
// the reach, and each item keeps the promise possible: a group's state is the
// set of values its unwritten flag bits may still take. State 0 is no open
// group.
class FlagGroups {
public:
    static constexpr int none = -1;
    static constexpr int closed = 0;

    explicit FlagGroups(const PatternAutomaton& automaton);

    [[nodiscard]] int size() const { return static_cast<int>(groups_.size()); }
    // The group whose flag byte takes a reach of `before` to `after`, before its first item.
    [[nodiscard]] int open(std::uint8_t before, std::uint8_t after) const { return open_[before][after]; }
    // The state after one more item, a literal or not; `closed` after the eighth.
    [[nodiscard]] int step(int group, bool literal) const { return groups_[static_cast<std::size_t>(group)].next[literal]; }
    // Flag bits that keep the promise of a last group, for the bits no item takes.
    [[nodiscard]] std::uint8_t unused_bits(int group) const;

private:
    struct Group {
        int items = 0;
        std::bitset<256> values;  // of the flag byte shifted right by `items`
        std::array<int, 2> next{none, none};
    };
    int intern(int items, const std::bitset<256>& values);

    std::vector<Group> groups_;
    std::array<std::array<int, PatternAutomaton::found>, PatternAutomaton::found> open_{};
};

}  // namespace kit

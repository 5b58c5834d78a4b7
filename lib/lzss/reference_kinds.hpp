#pragma once

#include "lzss/decode_lzss.hpp"
#include "lzss/lzss_format.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/pattern_automaton.hpp"
#include "lzss/reference_field.hpp"

#include <algorithm>
#include <array>
#include <future>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace kit {

// Which distances a reference uses decides its bytes, but only in what they
// do to the reach: a byte that is none of the pattern's acts as any other.
// So the distances of one position fall into a few kinds, by their low field
// byte and the top nibble of the field, and the longest match of each kind
// stands for the kind.
class ReferenceKinds {
public:
    ReferenceKinds(const std::array<std::uint8_t, 4>& pattern, const PatternAutomaton& automaton)
        : pattern_(pattern), automaton_(automaton) {}

    void find(std::span<const std::uint8_t> input, const MatchFinder& finder, LzssAddressing addressing,
              std::size_t position) {
        longest_.fill({});
        longest_length_ = 0;
        harmless_ = false;
        // A reference whose bytes are none of the pattern's, the second not even its first, leaves a reach of 0
        // whatever the reach before, which serves every later byte at least as well as any other reach. When
        // the longest match is such a reference, no other distance can do better at any length, and the
        // search ends there: most positions, and every position of a run of one byte, end so.
        const Match match = finder.longest(position);
        if (match.length < lzss_min_length) return;
        if (const std::optional<std::uint32_t> field = harmless_longest(input, addressing, position, match)) {
            longest_[kind_of(*field)] = {*field, match.length};
            longest_length_ = match.length;
            for (std::size_t length = lzss_min_length; length <= longest_length_; ++length) outcomes_[length].fill(1);
            harmless_ = true;
            return;
        }
        finder.for_each(position, [&](std::size_t distance, std::size_t length) {
            const std::uint32_t each = reference_field(addressing, distance, position);
            Kind& kind = longest_[kind_of(each)];
            if (length > kind.length) kind = {each, length};
        });
        longest_length_ = match.length;
        for (std::size_t length = lzss_min_length; length <= longest_length_; ++length) {
            for (std::uint8_t reach = 0; reach < PatternAutomaton::found; ++reach) {
                unsigned bits = 0;
                for (const Kind& kind : longest_) {
                    if (kind.length >= length) bits |= 1u << after(kind.field, length, reach);
                }
                // Reach 0 serves at least as well as any other, and `found` is no way on.
                if ((bits & 1u) != 0) bits = 1u;
                outcomes_[length][reach] = static_cast<std::uint8_t>(bits & ((1u << PatternAutomaton::found) - 1));
            }
        }
    }

    // By length and reach before: the reaches a reference can leave, as bits.
    using Outcomes = std::array<std::array<std::uint8_t, PatternAutomaton::found>, lzss_max_length + 1>;
    [[nodiscard]] const Outcomes& all_outcomes() const { return outcomes_; }
    [[nodiscard]] std::size_t longest() const { return longest_length_; }
    // Whether every reference here, of any length, leaves a reach of 0 whatever the reach before.
    [[nodiscard]] bool harmless() const { return harmless_; }
    // A field for a reference of `length` that takes `reach` to `wanted`.
    [[nodiscard]] std::uint32_t field_for(std::size_t length, std::uint8_t reach, std::uint8_t wanted) const {
        for (const Kind& kind : longest_) {
            if (kind.length >= length && after(kind.field, length, reach) == wanted) return kind.field;
        }
        throw std::logic_error("no reference leads where the parse went");
    }

private:
    struct Kind {
        std::uint32_t field = 0;
        std::size_t length = 0;
    };
    static constexpr std::size_t sorts = 5;  // one of the pattern's four bytes, or none of them
    static constexpr std::size_t none_of_them = sorts - 1;

    [[nodiscard]] std::size_t sort_of(std::uint32_t value, int shift) const {
        for (std::size_t index = 0; index < 4; ++index) {
            if (static_cast<std::uint32_t>(pattern_[index] >> shift) == value) return index;
        }
        return none_of_them;
    }
    [[nodiscard]] std::size_t kind_of(std::uint32_t field) const {
        return sort_of(field & 0xFF, 0) * sorts + sort_of(field >> 8, 4);
    }
    [[nodiscard]] bool leaves_nothing(std::uint32_t field) const {
        return sort_of(field & 0xFF, 0) == none_of_them && (field >> 8) != static_cast<std::uint32_t>(pattern_[0] >> 4);
    }
    // A field of a distance that leaves nothing and matches as long as the longest match: that one's, or one of
    // the few that the same content mostly repeats at (a run matches at every distance, a period at each of its
    // multiples).
    [[nodiscard]] std::optional<std::uint32_t> harmless_longest(std::span<const std::uint8_t> input,
                                                                LzssAddressing addressing, std::size_t position,
                                                                Match match) const {
        const std::size_t nearest = match.distance;
        const std::size_t other_nibble = nearest * ((256 + nearest - 1) / nearest + 1);
        const std::size_t candidates[] = {nearest,     nearest + 1,  nearest + 2,           nearest + 3,
                                          2 * nearest, 3 * nearest, other_nibble, other_nibble + nearest};
        const std::size_t most = std::min(lzss_max_length, input.size() - position);
        for (const std::size_t distance : candidates) {
            if (distance > lzss_history) continue;
            const std::uint32_t field = reference_field(addressing, distance, position);
            if (!leaves_nothing(field)) continue;
            const std::size_t length = distance > position ? history_match_length(input, distance, position, most)
                                                           : match_length(input, position - distance, position, most);
            if (length == match.length) return field;
        }
        return std::nullopt;
    }
    [[nodiscard]] std::uint8_t after(std::uint32_t field, std::size_t length, std::uint8_t reach) const {
        const std::array<std::uint8_t, 2> bytes{reference_low(field), reference_high(field, length)};
        return automaton_.run(reach, bytes);
    }

    const std::array<std::uint8_t, 4>& pattern_;
    const PatternAutomaton& automaton_;
    std::array<Kind, sorts * sorts> longest_{};
    std::size_t longest_length_ = 0;
    bool harmless_ = false;
    Outcomes outcomes_{};
};

// What the references of each position can do to the reach: the longest match, and where a reference may leave
// anything but a reach of 0, what each length does from each reach. Found block by block on threads, in waves of
// as many blocks as threads, each wave while the programme works through the one before.
class PositionReferences {
public:
    // Finds the first wave and starts the next.
    PositionReferences(std::span<const std::uint8_t> input, LzssAddressing addressing,
                       const std::array<std::uint8_t, 4>& pattern, const PatternAutomaton& automaton,
                       unsigned threads);

    // The positions before this one are found, and may be read.
    [[nodiscard]] std::size_t found() const { return found_; }
    // Waits for the wave being found, which the positions from found() on are in, and starts the next.
    void gather();

    [[nodiscard]] std::size_t longest(std::size_t position) const { return longest_[position] & (special_bit - 1u); }
    // Whether every reference from `position` leaves a reach of 0 whatever the reach before.
    [[nodiscard]] bool harmless(std::size_t position) const { return (longest_[position] & special_bit) == 0; }
    // What the references from a position that is not harmless do: see ReferenceKinds::outcomes.
    [[nodiscard]] const ReferenceKinds::Outcomes& outcomes(std::size_t position) const {
        return std::lower_bound(special_.begin(), special_.end(), position,
                                [](const Special& special, std::size_t at) { return special.position < at; })
            ->outcomes;
    }

    struct Special {
        std::size_t position = 0;
        ReferenceKinds::Outcomes outcomes{};
    };

private:
    static constexpr std::uint8_t special_bit = 0x80;

    void start_wave();

    std::span<const std::uint8_t> input_;
    LzssAddressing addressing_;
    const std::array<std::uint8_t, 4>& pattern_;
    const PatternAutomaton& automaton_;
    std::size_t at_once_;
    std::vector<std::uint8_t> longest_;  // with special_bit where not harmless
    std::vector<Special> special_;  // by position, of the positions found
    std::size_t found_ = 0;
    std::vector<std::future<std::vector<Special>>> wave_;  // the blocks being found, in order
};

}  // namespace kit

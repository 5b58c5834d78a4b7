#include "lzss/encode_optimal.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/pattern_automaton.hpp"
#include "lzss/stream_writer.hpp"

#include <bit>
#include <limits>
#include <stdexcept>
#include <vector>

namespace kit {
namespace {

constexpr std::uint64_t literal_bits = 9;
constexpr std::uint64_t reference_bits = 17;
constexpr std::uint8_t reaches = PatternAutomaton::found;
constexpr std::uint64_t unreachable = std::numeric_limits<std::uint64_t>::max();

// Which distances a reference uses decides its bytes, but only in what they
// do to the reach: a byte that is none of the pattern's acts as any other.
// So the distances of one position fall into a few kinds, by their low field
// byte and the top nibble of the field, and the longest match of each kind
// stands for the kind.
class ReferenceKinds {
public:
    ReferenceKinds(const std::array<std::uint8_t, 4>& pattern, const PatternAutomaton& automaton)
        : pattern_(pattern), automaton_(automaton) {}

    void find(const MatchFinder& finder, LzssAddressing addressing, std::size_t position) {
        longest_.fill({});
        finder.for_each(position, [&](std::size_t distance, std::size_t length) {
            const std::uint32_t field = reference_field(addressing, distance, position);
            Kind& kind = longest_[kind_of(field)];
            if (length > kind.length) kind = {field, length};
        });
    }

    // The reaches a reference of `length` can leave after one of `reach`, as bits.
    [[nodiscard]] unsigned outcomes(std::size_t length, std::uint8_t reach) const {
        unsigned bits = 0;
        for (const Kind& kind : longest_) {
            if (kind.length >= length) bits |= 1u << after(kind.field, length, reach);
        }
        return bits & ((1u << reaches) - 1);
    }
    [[nodiscard]] std::size_t longest() const {
        std::size_t most = 0;
        for (const Kind& kind : longest_) most = std::max(most, kind.length);
        return most;
    }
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

    [[nodiscard]] std::size_t sort_of(std::uint32_t value, int shift) const {
        for (std::size_t index = 0; index < 4; ++index) {
            if (static_cast<std::uint32_t>(pattern_[index] >> shift) == value) return index;
        }
        return 4;
    }
    [[nodiscard]] std::size_t kind_of(std::uint32_t field) const {
        return sort_of(field & 0xFF, 0) * sorts + sort_of(field >> 8, 4);
    }
    [[nodiscard]] std::uint8_t after(std::uint32_t field, std::size_t length, std::uint8_t reach) const {
        const std::array<std::uint8_t, 2> bytes{reference_low(field), reference_high(field, length)};
        return automaton_.run(reach, bytes);
    }

    const std::array<std::uint8_t, 4>& pattern_;
    const PatternAutomaton& automaton_;
    std::array<Kind, sorts * sorts> longest_{};
};

// A state of the parse: the flag group it is in, and how far the bytes so far reach into the pattern.
constexpr int state_of(int group, std::uint8_t reach) { return group * reaches + reach; }

// How each state of each position is best reached: the state before and the item's length.
class Ways {
public:
    Ways(std::size_t positions, int states)
        : states_(static_cast<std::size_t>(states)), ways_(positions * states_, 0) {}
    void set(std::size_t position, int state, int from, std::size_t length) {
        ways_[position * states_ + static_cast<std::size_t>(state)] =
            static_cast<std::uint16_t>(static_cast<std::size_t>(from) << 5 | length);
    }
    [[nodiscard]] int from(std::size_t position, int state) const { return static_cast<int>(way(position, state) >> 5); }
    [[nodiscard]] std::size_t length(std::size_t position, int state) const { return way(position, state) & 31u; }

private:
    [[nodiscard]] unsigned way(std::size_t position, int state) const {
        return ways_[position * states_ + static_cast<std::size_t>(state)];
    }
    std::size_t states_;
    std::vector<std::uint16_t> ways_;
};

}  // namespace

AvoidingResult encode_lzss_avoiding(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                    const std::array<std::uint8_t, 4>& pattern, std::span<const std::uint8_t> lead,
                                    ByteSink& output) {
    const PatternAutomaton automaton(pattern);
    const std::uint8_t start = automaton.run(0, lead);
    if (start == PatternAutomaton::found) return {};
    const FlagGroups groups(automaton);
    const int states = groups.size() * reaches;
    if (states > (1 << 11)) throw std::logic_error("too many parse states");
    const std::size_t size = input.size();

    // Forward over the positions, each state's fewest bits; the costs are kept only as far as an item reaches.
    constexpr std::size_t ring = lzss_max_length + 1;
    std::vector<std::vector<std::uint64_t>> cost(ring, std::vector<std::uint64_t>(static_cast<std::size_t>(states),
                                                                                  unreachable));
    Ways ways(size + 1, states);
    cost[0][static_cast<std::size_t>(state_of(FlagGroups::closed, start))] = 0;
    MatchFinder finder(input);
    ReferenceKinds kinds(pattern, automaton);
    for (std::size_t position = 0; position < size; ++position) {
        std::vector<std::uint64_t>& here = cost[position % ring];
        kinds.find(finder, addressing, position);
        finder.insert(position);
        const std::size_t longest = kinds.longest();
        auto reach_with = [&](std::size_t length, int group, std::uint8_t reach, std::uint64_t bits, int from) {
            std::uint64_t& there = cost[(position + length) % ring][static_cast<std::size_t>(state_of(group, reach))];
            if (bits < there) {
                there = bits;
                ways.set(position + length, state_of(group, reach), from, length);
            }
        };
        // One item in `group`, whose flag byte left the reach at `reach`.
        auto items = [&](int group, std::uint8_t reach, std::uint64_t bits, int from) {
            if (const int next = groups.step(group, true); next != FlagGroups::none) {
                const std::uint8_t after = automaton.next(reach, input[position]);
                if (after != PatternAutomaton::found) reach_with(1, next, after, bits + literal_bits, from);
            }
            const int next = groups.step(group, false);
            if (next == FlagGroups::none) return;
            for (std::size_t length = lzss_min_length; length <= longest; ++length) {
                for (unsigned outcomes = kinds.outcomes(length, reach); outcomes != 0; outcomes &= outcomes - 1) {
                    const auto after = static_cast<std::uint8_t>(std::countr_zero(outcomes));
                    reach_with(length, next, after, bits + reference_bits, from);
                }
            }
        };
        for (int state = 0; state < states; ++state) {
            const std::uint64_t bits = here[static_cast<std::size_t>(state)];
            if (bits == unreachable) continue;
            const int group = state / reaches;
            const auto reach = static_cast<std::uint8_t>(state % reaches);
            if (group != FlagGroups::closed) {
                items(group, reach, bits, state);
                continue;
            }
            for (std::uint8_t promised = 0; promised < reaches; ++promised) {
                if (const int opened = groups.open(reach, promised); opened != FlagGroups::none) {
                    items(opened, promised, bits, state);
                }
            }
        }
        std::fill(here.begin(), here.end(), unreachable);
    }

    const std::vector<std::uint64_t>& last = cost[size % ring];
    int best = 0;
    for (int state = 1; state < states; ++state) {
        if (last[static_cast<std::size_t>(state)] < last[static_cast<std::size_t>(best)]) best = state;
    }
    if (last[static_cast<std::size_t>(best)] == unreachable) return {};

    // Back along the best ways: each item's length and the reach it leaves, kept at the position it starts.
    std::vector<std::uint8_t> items(size);
    for (std::size_t position = size, state = static_cast<std::size_t>(best); position > 0;) {
        const std::size_t length = ways.length(position, static_cast<int>(state));
        const int from = ways.from(position, static_cast<int>(state));
        position -= length;
        items[position] = static_cast<std::uint8_t>(length | (state % reaches) << 5);
        state = static_cast<std::size_t>(from);
    }

    // The stream, with the distances found again; each flag byte is known from its group's items.
    MatchFinder again(input);
    StreamWriter writer(output);
    const std::uint8_t unused = best / reaches == FlagGroups::closed ? 0 : groups.unused_bits(best / reaches);
    std::uint8_t reach = start;
    for (std::size_t position = 0; position < size;) {
        if (writer.open_items() == 0) {
            std::uint8_t flags = unused;
            for (std::size_t item = 0, at = position; item < 8 && at < size; ++item, at += items[at] & 31u) {
                flags = static_cast<std::uint8_t>((flags & ~(1u << item)) | ((items[at] & 31u) == 1 ? 1u << item : 0));
            }
            reach = automaton.next(reach, flags);
        }
        const std::size_t length = items[position] & 31u;
        if (length == 1) {
            writer.literal(input[position]);
            reach = automaton.next(reach, input[position]);
        } else {
            kinds.find(again, addressing, position);
            const auto wanted = static_cast<std::uint8_t>(items[position] >> 5);
            const std::uint32_t field = kinds.field_for(length, reach, wanted);
            writer.reference(reference_low(field), reference_high(field, length));
            reach = wanted;
        }
        for (const std::size_t end = position + length; position < end; ++position) again.insert(position);
    }
    return {true, writer.finish(unused)};
}

}  // namespace kit

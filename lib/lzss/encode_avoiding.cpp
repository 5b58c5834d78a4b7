#include "lzss/encode_optimal.hpp"
#include "lzss/literal_pattern.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/own_thread.hpp"
#include "lzss/pattern_automaton.hpp"
#include "lzss/reference_kinds.hpp"
#include "lzss/stream_writer.hpp"

#include <algorithm>
#include <bit>
#include <deque>
#include <future>
#include <limits>
#include <stdexcept>
#include <vector>

namespace kit {
namespace {

constexpr std::uint8_t reaches = PatternAutomaton::found;
constexpr std::uint64_t unreachable = std::numeric_limits<std::uint64_t>::max();

// A state of the parse: the flag group it is in, and how far the bytes so far reach into the pattern.
constexpr int state_of(int group, std::uint8_t reach) { return group * reaches + reach; }

// How a state was best reached: the state before and the item's length.
using Way = std::uint16_t;
constexpr Way way_of(int from, std::size_t length) {
    return static_cast<Way>(static_cast<std::size_t>(from) << 5 | length);
}
constexpr int from_of(Way way) { return way >> 5; }
constexpr std::size_t length_of(Way way) { return way & 31u; }

// The fewest bits to each state of a position, and the way each was reached; and which states are reached, a bit
// each, that a position visits and clears only those (a few of some hundreds, mostly).
struct Row {
    std::vector<std::uint64_t> bits;
    std::vector<Way> ways;
    std::vector<std::uint64_t> reached;
};
// The rows of the positions the items from one position can reach, by position modulo its size.
// A power of two, that a position's row is found with a mask.
using Ring = std::array<Row, std::bit_ceil(lzss_max_length + 1)>;

// The dynamic programme, forward over the positions: the items of each
// position improve the rows of those they reach, and a row is final once
// every position before it is done.
class Programme {
public:
    Programme(std::span<const std::uint8_t> input, const PositionReferences& references,
              const PatternAutomaton& automaton, const FlagGroups& groups)
        : input_(input), positions_(references), automaton_(automaton), groups_(groups),
          states_(static_cast<std::size_t>(groups.size()) * reaches),
          references_(static_cast<std::size_t>(groups.size())) {
        for (Row& row : ring_) {
            row.bits.assign(states_, unreachable);
            row.ways.assign(states_, 0);
            row.reached.assign((states_ + 63) / 64, 0);
        }
    }

    [[nodiscard]] std::size_t states() const { return states_; }
    // The furthest position that some state reaches so far: beyond it no parse goes on.
    [[nodiscard]] std::size_t furthest() const { return furthest_; }
    [[nodiscard]] const Ring& ring() const { return ring_; }
    void restore(const Ring& ring) { ring_ = ring; }
    [[nodiscard]] const Row& row(std::size_t position) const { return ring_[position & (ring_.size() - 1)]; }
    void start(std::uint8_t reach) {
        const std::size_t state = state_index(FlagGroups::closed, reach);
        ring_[0].bits[state] = 0;
        ring_[0].reached[state / 64] |= std::uint64_t{1} << state % 64;
    }

    // Takes every item from `position` (whose row is final) and calls `kept(target, state, way)` on each row
    // it improves. `finder` holds every position before this one, and this one afterwards.
    template <class Kept>
    void advance(std::size_t position, Kept kept) {
        Row& here = ring_[position & (ring_.size() - 1)];
        const std::size_t longest = positions_.longest(position);
        // Where every reference leaves a reach of 0, those that lead into one group need only the cheapest.
        const bool harmless = positions_.harmless(position);
        const ReferenceKinds::Outcomes* outcomes = harmless ? nullptr : &positions_.outcomes(position);
        auto reach_with = [&](std::size_t length, int group, std::uint8_t reach, std::uint64_t bits, int from) {
            Row& there = ring_[(position + length) & (ring_.size() - 1)];
            const std::size_t state = state_index(group, reach);
            if (bits >= there.bits[state]) return;
            there.bits[state] = bits;
            there.ways[state] = way_of(from, length);
            there.reached[state / 64] |= std::uint64_t{1} << state % 64;
            furthest_ = std::max(furthest_, position + length);
            kept(position + length, state, there.ways[state]);
        };
        // One item in `group`, whose flag byte left the reach at `reach`.
        auto items = [&](int group, std::uint8_t reach, std::uint64_t bits, int from) {
            if (const int next = groups_.step(group, true); next != FlagGroups::none) {
                const std::uint8_t after = automaton_.next(reach, input_[position]);
                if (after != PatternAutomaton::found) reach_with(1, next, after, bits + lzss_literal_bits, from);
            }
            const int next = groups_.step(group, false);
            if (next == FlagGroups::none) return;
            if (harmless) {
                Source& source = references_[static_cast<std::size_t>(next)];
                if (source.bits == unreachable) referenced_.push_back(next);
                if (bits < source.bits) source = {bits, from};
                return;
            }
            for (std::size_t length = lzss_min_length; length <= longest; ++length) {
                for (unsigned left = (*outcomes)[length][reach]; left != 0; left &= left - 1) {
                    const auto after = static_cast<std::uint8_t>(std::countr_zero(left));
                    reach_with(length, next, after, bits + lzss_reference_bits, from);
                }
            }
        };
        // The items reach later positions only: this row's states stay as they are while they are visited.
        for (std::size_t word = 0; word < here.reached.size(); ++word) {
            for (std::uint64_t left = here.reached[word]; left != 0; left &= left - 1) {
                const std::size_t state = word * 64 + static_cast<std::size_t>(std::countr_zero(left));
                const std::uint64_t bits = here.bits[state];
                const int group = static_cast<int>(state / reaches);
                const auto reach = static_cast<std::uint8_t>(state % reaches);
                // The same group with nothing of the pattern reached, for as few bits, does all this state can.
                if (reach != 0 && here.bits[state - reach] <= bits) continue;
                if (group != FlagGroups::closed) {
                    items(group, reach, bits, static_cast<int>(state));
                    continue;
                }
                for (std::uint8_t promised = 0; promised < reaches; ++promised) {
                    if (const int opened = groups_.open(reach, promised); opened != FlagGroups::none) {
                        items(opened, promised, bits, static_cast<int>(state));
                    }
                }
            }
        }
        for (const int next : referenced_) {
            Source& source = references_[static_cast<std::size_t>(next)];
            for (std::size_t length = lzss_min_length; length <= longest; ++length) {
                reach_with(length, next, 0, source.bits + lzss_reference_bits, source.from);
            }
            source = {};
        }
        referenced_.clear();
        // The row stands for the position one ring further on now.
        for (std::size_t word = 0; word < here.reached.size(); ++word) {
            for (std::uint64_t left = here.reached[word]; left != 0; left &= left - 1) {
                here.bits[word * 64 + static_cast<std::size_t>(std::countr_zero(left))] = unreachable;
            }
            here.reached[word] = 0;
        }
    }

private:
    // The cheapest state that a reference leads from into a group.
    struct Source {
        std::uint64_t bits = unreachable;
        int from = 0;
    };

    static std::size_t state_index(int group, std::uint8_t reach) {
        return static_cast<std::size_t>(state_of(group, reach));
    }

    std::span<const std::uint8_t> input_;
    const PositionReferences& positions_;
    const PatternAutomaton& automaton_;
    const FlagGroups& groups_;
    std::size_t states_;
    std::size_t furthest_ = 0;
    Ring ring_;
    std::vector<Source> references_;  // by group
    std::vector<int> referenced_;     // the groups with a source, in the order first met
};

// The ways are too many to keep for every position: the programme keeps its
// rows at the start of each block, and each block is done again, with its
// ways, when the way back reaches it.
constexpr std::size_t block = 16384;
// The most blocks done again at once: each holds a way for every state of its positions.
constexpr std::size_t blocks_at_once = 8;

// Into `ways`, the way to each state of each position of the block from `first` on, and of the position where it
// ends, done again from the rows at its start.
void block_ways(Programme programme, const Ring& start, std::span<const std::uint8_t> input, std::size_t first,
                std::vector<Way>& ways) {
    const std::size_t states = programme.states();
    const std::size_t end = std::min(input.size(), first + block);
    ways.assign((end - first + 1) * states, 0);
    programme.restore(start);
    for (std::size_t at = first; at <= std::min(end, first + lzss_max_length); ++at) {
        std::copy_n(programme.row(at).ways.begin(), states, ways.begin() + static_cast<std::ptrdiff_t>((at - first) * states));
    }
    for (std::size_t at = first; at < end; ++at) {
        programme.advance(at, [&](std::size_t target, std::size_t reached, Way way) {
            if (target <= end) ways[(target - first) * states + reached] = way;
        });
    }
}

}  // namespace

AvoidingResult encode_lzss_avoiding(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                    const std::array<std::uint8_t, 4>& pattern, std::span<const std::uint8_t> lead,
                                    ByteSink& output, unsigned threads) {
    if (literals_force_pattern(input, pattern, lead, threads)) return {};
    const PatternAutomaton automaton(pattern);
    const std::uint8_t start = automaton.run(0, lead);
    const FlagGroups groups(automaton);
    if (groups.size() * reaches > (1 << 11)) throw std::logic_error("too many parse states");
    const std::size_t size = input.size();

    PositionReferences references(input, addressing, pattern, automaton, threads);
    Programme programme(input, references, automaton, groups);
    programme.start(start);
    std::vector<Ring> starts;
    {
        for (std::size_t position = 0; position < size; ++position) {
            if (position % block == 0) starts.push_back(programme.ring());
            if (position == references.found()) references.gather();
            // Where no way goes on, no stream keeps the pattern out: a reference whose distance had to spell
            // part of it, say. Found here, not at the end.
            if (programme.furthest() < position) return {};
            programme.advance(position, [](std::size_t, std::size_t, Way) {});
        }
    }
    const Row& last = programme.row(size);
    const auto best = static_cast<std::size_t>(std::min_element(last.bits.begin(), last.bits.end()) - last.bits.begin());
    if (last.bits[best] == unreachable) return {};

    // Back along the best ways: each item's length and the reach it leaves, kept at the position it starts.
    std::vector<std::uint8_t> items(size);
    const std::size_t states = programme.states();
    // The blocks are done again a few at once, the latest first, each into its own ways, and the way back
    // follows them in turn; as soon as it has left a block, the next is started into that block's ways, so that
    // as many are always being done as the memory allows, and only that memory is ever taken.
    const std::size_t at_once = std::clamp<std::size_t>(threads, 1, blocks_at_once);
    std::vector<std::vector<Way>> tables(at_once);  // block `index`'s ways are tables[index % at_once]
    std::deque<std::future<void>> redone;
    std::size_t unstarted = starts.size();  // the blocks [0, unstarted) are yet to be started
    const auto start_next = [&] {
        const std::size_t index = --unstarted;
        redone.push_back(on_own_thread(
            [&, index] { block_ways(programme, starts[index], input, index * block, tables[index % at_once]); }));
    };
    while (unstarted > 0 && redone.size() < at_once) start_next();
    std::size_t walked = size;
    std::size_t state = best;
    for (std::size_t index = starts.size(); index-- > 0 && walked > 0;) {
        redone.front().get();
        redone.pop_front();
        const std::vector<Way>& ways = tables[index % at_once];
        const std::size_t first = index * block;
        for (; walked > first;) {
            const Way way = ways[(walked - first) * states + state];
            walked -= length_of(way);
            items[walked] = static_cast<std::uint8_t>(length_of(way) | (state % reaches) << 5);
            state = static_cast<std::size_t>(from_of(way));
        }
        if (unstarted > 0) start_next();
    }

    // The stream, with the distances found again; each flag byte is known from its group's items.
    MatchFinder again(input);
    ReferenceKinds kinds(pattern, automaton);
    StreamWriter writer(output);
    const int last_group = static_cast<int>(best / reaches);
    const std::uint8_t unused = last_group == FlagGroups::closed ? 0 : groups.unused_bits(last_group);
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
            kinds.find(input, again, addressing, position);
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

#include "lzss/encode_optimal.hpp"
#include "lzss/literal_pattern.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/pattern_automaton.hpp"
#include "lzss/stream_writer.hpp"

#include <algorithm>
#include <bit>
#include <future>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace kit {
namespace {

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
            for (std::uint8_t reach = 0; reach < reaches; ++reach) {
                unsigned bits = 0;
                for (const Kind& kind : longest_) {
                    if (kind.length >= length) bits |= 1u << after(kind.field, length, reach);
                }
                // Reach 0 serves at least as well as any other, and `found` is no way on.
                if ((bits & 1u) != 0) bits = 1u;
                outcomes_[length][reach] = static_cast<std::uint8_t>(bits & ((1u << reaches) - 1));
            }
        }
    }

    // The reaches a reference of `length` can leave after one of `reach`, as bits.
    [[nodiscard]] unsigned outcomes(std::size_t length, std::uint8_t reach) const { return outcomes_[length][reach]; }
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
    std::array<std::array<std::uint8_t, reaches>, lzss_max_length + 1> outcomes_{};
};

// A state of the parse: the flag group it is in, and how far the bytes so far reach into the pattern.
constexpr int state_of(int group, std::uint8_t reach) { return group * reaches + reach; }

// How a state was best reached: the state before and the item's length.
using Way = std::uint16_t;
constexpr Way way_of(int from, std::size_t length) {
    return static_cast<Way>(static_cast<std::size_t>(from) << 5 | length);
}
constexpr int from_of(Way way) { return way >> 5; }
constexpr std::size_t length_of(Way way) { return way & 31u; }

// The fewest bits to each state of a position, and the way each was reached.
struct Row {
    std::vector<std::uint64_t> bits;
    std::vector<Way> ways;
};
// The rows of the positions the items from one position can reach, by position modulo its size.
// A power of two, that a position's row is found with a mask.
using Ring = std::array<Row, std::bit_ceil(lzss_max_length + 1)>;

// The dynamic programme, forward over the positions: the items of each
// position improve the rows of those they reach, and a row is final once
// every position before it is done.
class Programme {
public:
    Programme(std::span<const std::uint8_t> input, LzssAddressing addressing, const std::array<std::uint8_t, 4>& pattern,
              const PatternAutomaton& automaton, const FlagGroups& groups)
        : input_(input), addressing_(addressing), automaton_(automaton), groups_(groups), kinds_(pattern, automaton),
          states_(static_cast<std::size_t>(groups.size()) * reaches),
          references_(static_cast<std::size_t>(groups.size())) {
        for (Row& row : ring_) {
            row.bits.assign(states_, unreachable);
            row.ways.assign(states_, 0);
        }
    }

    [[nodiscard]] std::size_t states() const { return states_; }
    // The furthest position that some state reaches so far: beyond it no parse goes on.
    [[nodiscard]] std::size_t furthest() const { return furthest_; }
    [[nodiscard]] const Ring& ring() const { return ring_; }
    void restore(const Ring& ring) { ring_ = ring; }
    [[nodiscard]] const Row& row(std::size_t position) const { return ring_[position & (ring_.size() - 1)]; }
    void start(std::uint8_t reach) { ring_[0].bits[state_index(FlagGroups::closed, reach)] = 0; }

    // Takes every item from `position` (whose row is final) and calls `kept(target, state, way)` on each row
    // it improves. `finder` holds every position before this one, and this one afterwards.
    template <class Kept>
    void advance(std::size_t position, MatchFinder& finder, Kept kept) {
        Row& here = ring_[position & (ring_.size() - 1)];
        kinds_.find(input_, finder, addressing_, position);
        finder.insert(position);
        const std::size_t longest = kinds_.longest();
        // Where every reference leaves a reach of 0, those that lead into one group need only the cheapest.
        const bool harmless = kinds_.harmless();
        auto reach_with = [&](std::size_t length, int group, std::uint8_t reach, std::uint64_t bits, int from) {
            Row& there = ring_[(position + length) & (ring_.size() - 1)];
            const std::size_t state = state_index(group, reach);
            if (bits >= there.bits[state]) return;
            there.bits[state] = bits;
            there.ways[state] = way_of(from, length);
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
                for (unsigned outcomes = kinds_.outcomes(length, reach); outcomes != 0; outcomes &= outcomes - 1) {
                    const auto after = static_cast<std::uint8_t>(std::countr_zero(outcomes));
                    reach_with(length, next, after, bits + lzss_reference_bits, from);
                }
            }
        };
        for (std::size_t state = 0; state < states_; ++state) {
            const std::uint64_t bits = here.bits[state];
            if (bits == unreachable) continue;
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
        for (const int next : referenced_) {
            Source& source = references_[static_cast<std::size_t>(next)];
            for (std::size_t length = lzss_min_length; length <= longest; ++length) {
                reach_with(length, next, 0, source.bits + lzss_reference_bits, source.from);
            }
            source = {};
        }
        referenced_.clear();
        // The row stands for the position one ring further on now.
        std::fill(here.bits.begin(), here.bits.end(), unreachable);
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
    LzssAddressing addressing_;
    const PatternAutomaton& automaton_;
    const FlagGroups& groups_;
    ReferenceKinds kinds_;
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

// A match finder as it stands at `position`: it looks no further back than the window.
MatchFinder finder_at(std::span<const std::uint8_t> input, std::size_t position) {
    MatchFinder finder(input);
    for (std::size_t done = position - std::min(position, lzss_history); done < position; ++done) finder.insert(done);
    return finder;
}

// The way to each state of each position of the block from `first` on, and of the position where it ends, done
// again from the rows at its start.
std::vector<Way> block_ways(Programme programme, const Ring& start, std::span<const std::uint8_t> input,
                            std::size_t first) {
    const std::size_t states = programme.states();
    const std::size_t end = std::min(input.size(), first + block);
    std::vector<Way> ways((end - first + 1) * states);
    programme.restore(start);
    for (std::size_t at = first; at <= std::min(end, first + lzss_max_length); ++at) {
        std::copy_n(programme.row(at).ways.begin(), states, ways.begin() + static_cast<std::ptrdiff_t>((at - first) * states));
    }
    MatchFinder finder = finder_at(input, first);
    for (std::size_t at = first; at < end; ++at) {
        programme.advance(at, finder, [&](std::size_t target, std::size_t reached, Way way) {
            if (target <= end) ways[(target - first) * states + reached] = way;
        });
    }
    return ways;
}

}  // namespace

AvoidingResult encode_lzss_avoiding(std::span<const std::uint8_t> input, LzssAddressing addressing,
                                    const std::array<std::uint8_t, 4>& pattern, std::span<const std::uint8_t> lead,
                                    ByteSink& output) {
    if (literals_force_pattern(input, pattern, lead)) return {};
    const PatternAutomaton automaton(pattern);
    const std::uint8_t start = automaton.run(0, lead);
    const FlagGroups groups(automaton);
    if (groups.size() * reaches > (1 << 11)) throw std::logic_error("too many parse states");
    const std::size_t size = input.size();

    Programme programme(input, addressing, pattern, automaton, groups);
    programme.start(start);
    std::vector<Ring> starts;
    {
        MatchFinder finder(input);
        for (std::size_t position = 0; position < size; ++position) {
            if (position % block == 0) starts.push_back(programme.ring());
            // Where no way goes on, no stream keeps the pattern out: a reference whose distance had to spell
            // part of it, say. Found here, not at the end.
            if (programme.furthest() < position) return {};
            programme.advance(position, finder, [](std::size_t, std::size_t, Way) {});
        }
    }
    const Row& last = programme.row(size);
    const auto best = static_cast<std::size_t>(std::min_element(last.bits.begin(), last.bits.end()) - last.bits.begin());
    if (last.bits[best] == unreachable) return {};

    // Back along the best ways: each item's length and the reach it leaves, kept at the position it starts.
    std::vector<std::uint8_t> items(size);
    const std::size_t states = programme.states();
    // The blocks are done again a few at once, the latest first, each into its own ways, and the way back
    // follows them in turn.
    const std::size_t blocks = starts.size();
    const std::size_t at_once = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, blocks_at_once);
    std::size_t walked = size;
    std::size_t state = best;
    for (std::size_t next = blocks; next > 0 && walked > 0;) {
        const std::size_t count = std::min(at_once, next);
        std::vector<std::future<std::vector<Way>>> done;
        for (std::size_t index = next; index-- > next - count;) {
            auto redo = [&, index] { return block_ways(programme, starts[index], input, index * block); };
            try {
                done.push_back(std::async(std::launch::async, redo));
            } catch (const std::system_error&) {
                done.push_back(std::async(std::launch::deferred, redo));  // no thread to be had: in this one
            }
        }
        for (std::future<std::vector<Way>>& one : done) {
            const std::vector<Way> ways = one.get();
            const std::size_t first = --next * block;
            for (; walked > first;) {
                const Way way = ways[(walked - first) * states + state];
                walked -= length_of(way);
                items[walked] = static_cast<std::uint8_t>(length_of(way) | (state % reaches) << 5);
                state = static_cast<std::size_t>(from_of(way));
            }
        }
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

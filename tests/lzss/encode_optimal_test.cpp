/*
 * Checks that the optimal encoder's streams decode to their input and are as short as can be, and
 * checks the match search beneath it. The expected sizes come from slow, plain code: a recursion
 * over every parse for inputs of up to ten bytes, and longest matches found by trying every
 * distance for larger ones. The finder is compared with those matches at each position, so a wrong
 * size can be traced to the search or to the parse. Comparing two strings and forming a
 * reference's field are tested by themselves.
 */
#include "lzss/encode_lzss.hpp"
#include "lzss/encode_optimal.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/reference_field.hpp"
#include "tests/lzss/plain_parse.hpp"
#include "tests/lzss/reference_decoder.hpp"
#include "tests/lzss/test_inputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace kit {
namespace {

using namespace kit::test;

Bytes encode_optimal(const Bytes& input, LzssAddressing addressing) {
    MemorySink sink;
    // A failure is only recorded here, so the caller still goes on with whatever bytes the sink
    // took.
    EXPECT_FALSE(encode_lzss_optimal(input, addressing, sink));
    return sink.bytes();
}

// Flag bits are paid for in whole bytes, so a last group that is not full rounds up: a lone
// reference of 17 bits takes 3 bytes.
std::size_t stream_size(std::uint64_t bits) { return static_cast<std::size_t>((bits + 7) / 8); }

// The fewest bits of any parse, trying every item at every position.
std::uint64_t fewest_bits(const std::vector<std::size_t>& longest, std::size_t position) {
    if (position == longest.size()) return 0;
    // A literal costs its flag bit and 8 more, a reference its flag bit and 16. Four zeros at the
    // start cost 17 bits as one reference, against 36 as literals.
    std::uint64_t best = 9 + fewest_bits(longest, position + 1);
    // Lengths below the longest are tried too, since any prefix of a match is a match and a
    // shorter one may let a better item follow. Nothing is remembered between calls, so the work
    // grows exponentially and suits tiny inputs only.
    for (std::size_t length = lzss_min_length; length <= longest[position]; ++length) {
        best = std::min(best, 17 + fewest_bits(longest, position + length));
    }
    return best;
}

using RoundTripCase = std::tuple<DataKind, std::size_t, LzssAddressing>;

class OptimalRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(OptimalRoundTrip, DecodesToTheInputAndIsNeverLongerThanTheLazyEncoder) {
    const auto& [kind, size, addressing] = GetParam();
    const Bytes input = kind.make(size);
    const Bytes stream = encode_optimal(input, addressing);
    EXPECT_EQ(decode(stream, size, addressing, SIZE_MAX), input);
    EXPECT_EQ(reference_decode(stream, static_cast<std::uint32_t>(size), addressing), input);
    EXPECT_LE(stream.size(), encode_lzss(input, addressing).size());
}

// GoogleTest needs names that are unique within the suite and free of punctuation, so all three
// parameters are run together.
std::string round_trip_name(const testing::TestParamInfo<RoundTripCase>& param) {
    const auto& [kind, size, addressing] = param.param;
    return std::string(kind.name) + std::to_string(size) + (addressing == Relative ? "Relative" : "Absolute");
}

INSTANTIATE_TEST_SUITE_P(Lzss, OptimalRoundTrip,
                         testing::Combine(testing::ValuesIn(kinds),
                                          testing::Values(0, 1, 2, 3, 8, 9, 18, 19, 4095, 4096, 4097, 12289, 300007),
                                          testing::Values(Relative, Absolute)),
                         round_trip_name);

TEST(EncodeLzssOptimal, IsAsShortAsAnExhaustiveSearchOnEveryTinyInput) {
    // Every input of up to ten bytes of zeros (which the history holds) and one other byte.
    for (std::size_t size = 1; size <= 10; ++size) {
        for (unsigned bits = 0; bits < 1u << size; ++bits) {
            Bytes input;
            // Each bit of the counter chooses one byte, lowest first: size 3 with bits 5 gives
            // 'a', 0, 'a'.
            for (std::size_t k = 0; k < size; ++k) input.push_back(bits >> k & 1 ? 'a' : 0);
            // One expected size serves both addressings, which change what a reference's field
            // holds but not its length.
            const std::size_t expected = stream_size(fewest_bits(longest_by_every_distance(input), 0));
            ASSERT_EQ(encode_optimal(input, Relative).size(), expected) << "input " << bits << " of " << size;
            ASSERT_EQ(encode_optimal(input, Absolute).size(), expected) << "input " << bits << " of " << size;
        }
    }
}

// Inputs of tens of KiB on which a match finder that gives up early, or misses the zero history, loses.
Bytes far_longest_matches() {
    // Many candidates share seventeen bytes; only the one at the far end of the window goes on to eighteen.
    Bytes bytes;
    const Bytes prefix = random_bytes(17, 21);
    for (int round = 0; round < 6; ++round) {
        bytes.insert(bytes.end(), prefix.begin(), prefix.end());
        bytes.push_back('X');
        // Blocks are 18 bytes, so a size below 4078 within its 4096 cannot step past the boundary,
        // and the resize below only cuts. The first round grows to 4086 and is cut to 4078; later
        // ones end 4096 further on, which puts each 'X' block after the second exactly 4096 behind
        // the next.
        while (bytes.size() % 4096 < 4096 - 18) {
            bytes.insert(bytes.end(), prefix.begin(), prefix.end());
            bytes.push_back(static_cast<std::uint8_t>('a' + bytes.size() % 7));
        }
        bytes.resize(bytes.size() - bytes.size() % 4096 + 4096 - 18, 'q');
    }
    return bytes;
}

Bytes zeros_and_short_runs() {
    // Zero runs of every length among bytes the history cannot give, and repeats near the window's reach.
    Bytes bytes = random_bytes(30000, 22);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // Positions 41 to 45, for example, become a run of five zeros: at 45 the remainders are 4
        // and 22, at 46 they are 5 and 0.
        if (k % 41 < k % 23) bytes[k] = 0;
        // This comes after the zeroing, so a copied byte wins over a zero, and it reads a byte
        // that the loop has already settled.
        if (k >= 4096 && k % 5 == 0) bytes[k] = bytes[k - 4096];
    }
    return bytes;
}

TEST(EncodeLzssOptimal, FindsEveryLongestMatchOnInputsBuiltToDefeatAMatchFinder) {
    for (const Bytes& input : {far_longest_matches(), zeros_and_short_runs(), periodic(20000, 4095)}) {
        const std::vector<std::size_t> longest = longest_by_every_distance(input);
        MatchFinder finder(input);
        for (std::size_t position = 0; position < input.size(); ++position) {
            const Match match = finder.longest(position);
            // Lengths too short for a reference count as 0 on both sides, as either search may
            // report them differently.
            ASSERT_EQ(match.length < lzss_min_length ? 0 : match.length, longest[position] < 3 ? 0 : longest[position])
                << "at " << position;
            // Inserted only after its own query, so that the finder holds just the positions
            // before it.
            finder.insert(position);
        }
        for (LzssAddressing addressing : {Relative, Absolute}) {
            const Bytes stream = encode_optimal(input, addressing);
            EXPECT_EQ(stream.size(), shortest_stream_size(longest));
            EXPECT_EQ(decode(stream, input.size(), addressing, SIZE_MAX), input);
        }
    }
}

TEST(MatchFinder, FindsTheLongestMatchPastPositionsInsertedAheadUpToItsBound) {
    for (const Bytes& input : {far_longest_matches(), zeros_and_short_runs(), periodic(20000, 4096)}) {
        const std::vector<std::size_t> longest = longest_by_every_distance(input);
        for (const std::size_t ahead : {std::size_t{2}, std::size_t{64}, MatchFinder::lookahead}) {
            MatchFinder finder(input);
            std::size_t inserted = 0;
            for (std::size_t position = 0; position < input.size(); ++position) {
                // The position itself and those after it are already in the finder when it is
                // asked, and must not be taken as sources.
                for (; inserted < std::min(input.size(), position + ahead); ++inserted) finder.insert(inserted);
                const std::size_t expected = longest[position] < lzss_min_length ? 0 : longest[position];
                // Bounds at the longest, above it, and none.
                for (const std::size_t bound : {std::max(expected, lzss_min_length), expected + 1, lzss_max_length}) {
                    const Match match = finder.longest(position, 0, bound);
                    ASSERT_EQ(match.length < lzss_min_length ? 0 : match.length, expected)
                        << "at " << position << ", " << ahead << " inserted ahead, bound " << bound;
                    for (std::size_t k = 0; k < expected; ++k) {
                        const std::size_t source = position + k;  // into the history and input, minus 4096
                        // The test against the distance comes before the subtraction, which would
                        // wrap; sources before the input read as the zero history.
                        ASSERT_EQ(source < match.distance ? 0 : input[source - match.distance], input[source])
                            << "at " << position << ", distance " << match.distance;
                    }
                }
            }
        }
    }
}

TEST(MatchLength, EndsAtTheFirstDifferenceTheLimitOrTheInputWhereverTheyFall) {
    // Every place of the first difference against the words the comparison takes, and inputs that end inside one.
    for (std::size_t differ = 0; differ <= 20; ++differ) {
        for (std::size_t tail = 0; tail <= 20; ++tail) {
            Bytes input(40 + tail, 0x5A);
            const std::size_t source = 10;
            const std::size_t position = 30;
            // The source's bytes end before position 30, so only the later string changes. When
            // the difference would fall past the input's end none is written, and the limit, which
            // is then no greater, decides.
            if (position + differ < input.size()) input[position + differ] = 0xA5;
            for (std::size_t limit = 0; limit <= std::min(lzss_max_length, input.size() - position); ++limit) {
                const std::size_t expected = std::min(limit, differ);
                ASSERT_EQ(match_length(input, source, position, limit), expected)
                    << "difference at " << differ << ", input " << input.size() << " long, limit " << limit;
            }
        }
    }
}

TEST(EncodeLzssOptimal, IsShorterThanTheLazyEncoderOnText) {
    const Bytes input = text(100000);
    EXPECT_LT(encode_optimal(input, Relative).size(), encode_lzss(input, Relative).size());
}

struct FieldCase {
    LzssAddressing addressing;
    std::size_t distance;
    std::uint64_t produced;
    std::uint32_t field;
};

TEST(ReferenceField, NamesTheSourceInBothAddressings) {
    // Relative fields are the distance less one. Absolute ones are 0xFEE plus the bytes produced
    // less the distance, modulo 4096: one back after 18 gives 0xFFF, and after 19 wraps to 0.
    const FieldCase cases[] = {
        {Relative, 1, 0, 0x000},       {Relative, 4096, 9000, 0xFFF}, {Relative, 18, 5, 0x011},
        {Absolute, 1, 0, 0xFED},       {Absolute, 4096, 0, 0xFEE},    {Absolute, 1, 18, 0xFFF},
        {Absolute, 1, 19, 0x000},      {Absolute, 4096, 18, 0x000},   {Absolute, 4096, 17, 0xFFF},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(reference_field(c.addressing, c.distance, c.produced), c.field)
            << c.distance << " back after " << c.produced;
    }
}

}  // namespace
}  // namespace kit

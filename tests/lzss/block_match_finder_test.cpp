#include "lzss/block_match_finder.hpp"
#include "lzss/encode_optimal.hpp"
#include "lzss/hybrid_match_finder.hpp"
#include "tests/lzss/plain_parse.hpp"
#include "tests/lzss/test_inputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {
namespace {

using namespace kit::test;

// Inputs that have made match finders slow or wrong, each over several blocks and ending inside one.
struct FinderCase {
    std::string name;
    Bytes input;
};

Bytes period_then_noise(std::size_t period) {
    Bytes bytes = periodic(9000, period);
    const Bytes noise = random_bytes(4000, 31);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    return bytes;
}

// Three-byte keys that differ but start alike, so that sources share many bytes and end one short.
Bytes near_keys() {
    Bytes bytes;
    for (std::size_t k = 0; bytes.size() < 13000; ++k) {
        for (std::size_t n = 0; n < 16; ++n) bytes.push_back(static_cast<std::uint8_t>('a' + n % 3));
        bytes.push_back(static_cast<std::uint8_t>(k));
        bytes.push_back(static_cast<std::uint8_t>(k >> 8));
    }
    return bytes;
}

// Three-byte keys that all hashed alike in the hash-chain finder, whose chains then hold every position: the 2049
// keys whose product with its odd multiplier is below 2^19, in order and round again, found from those products
// through the multiplier's inverse, as every test process makes them.
Bytes former_hash_keys() {
    constexpr std::uint32_t multiplier = 2654435761u;
    std::uint32_t inverse = multiplier;
    for (int step = 0; step < 5; ++step) inverse *= 2 - multiplier * inverse;
    std::vector<std::uint32_t> keys;
    for (std::uint32_t product = 0; product < (1u << 19); ++product) {
        const std::uint32_t key = product * inverse;
        if (key < (1u << 24)) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    Bytes bytes;
    for (std::size_t at = 0; bytes.size() < 13000; ++at) {
        for (int k = 0; k < 3; ++k) bytes.push_back(static_cast<std::uint8_t>(keys[at % keys.size()] >> 8 * k));
    }
    return bytes;
}

std::vector<FinderCase> make_finder_cases() {
    std::vector<FinderCase> cases = {
        {"Zeros", Bytes(13001, 0)},
        {"OneByteRun", Bytes(13001, 0x41)},
        {"Incompressible", random_bytes(13001, 7)},
        {"Text", text(13001)},
        {"NearKeys", near_keys()},
        {"FormerHashKeys", former_hash_keys()},
        {"ZerosAmongNoise", starting_with({Bytes(20, 0), random_bytes(4100, 2), Bytes(4200, 0)}, 13001)},
    };
    for (const std::size_t period : {2u, 3u, 5u, 17u, 18u, 19u, 20u, 4095u, 4096u, 4097u}) {
        cases.push_back({"Period" + std::to_string(period), period_then_noise(period)});
    }
    return cases;
}

// Made once a process: every test's name is read off them as the tests are registered, in every test process.
const std::vector<FinderCase>& finder_cases() {
    static const std::vector<FinderCase> made = make_finder_cases();
    return made;
}

class BlockMatchFinderCase : public testing::TestWithParam<std::size_t> {};

// The match found at each position is as long as the longest over every distance, and really is a match there.
void expect_longest(const Bytes& input, const std::vector<std::size_t>& longest, std::size_t index,
                    const std::vector<Match>& matches) {
    for (std::size_t at = 0; at < BlockMatchFinder::block && index * BlockMatchFinder::block + at < input.size();
         ++at) {
        const std::size_t position = index * BlockMatchFinder::block + at;
        const std::size_t expected = longest[position] < lzss_min_length ? 0 : longest[position];
        ASSERT_EQ(matches[at].length, expected) << "at " << position;
        if (expected == 0) continue;
        ASSERT_GE(matches[at].distance, 1u) << "at " << position;
        ASSERT_LE(matches[at].distance, lzss_history) << "at " << position;
        for (std::size_t k = 0; k < expected; ++k) {
            const std::size_t source = position + k;  // into the history and input, minus 4096
            ASSERT_EQ(source < matches[at].distance ? 0 : input[source - matches[at].distance], input[source])
                << "at " << position << ", distance " << matches[at].distance;
        }
    }
}

TEST_P(BlockMatchFinderCase, FindsTheLongestMatchAtEveryPositionWhicheverBlockCameBefore) {
    const auto& [name, input] = finder_cases()[GetParam()];
    const std::vector<std::size_t> longest = longest_by_every_distance(input);
    std::vector<Match> matches(BlockMatchFinder::block);
    BlockMatchFinder in_order(input);
    for (std::size_t index = 0; index < in_order.blocks(); ++index) {
        in_order.find(index, matches);
        expect_longest(input, longest, index, matches);
    }
    BlockMatchFinder backwards(input);
    for (std::size_t index = backwards.blocks(); index-- > 0;) {
        backwards.find(index, matches);
        expect_longest(input, longest, index, matches);
    }
}

// Every budget: none, so that a block goes to the block finder at its first candidate and the chains go on past it;
// the encoder's; and one no content reaches, so that the chains find every block. Each from every block on, as a
// stretch of a thread starts, its chains primed from the window before it.
TEST_P(BlockMatchFinderCase, HybridFindsTheLongestMatchAtEveryPositionOnEitherPath) {
    const auto& [name, input] = finder_cases()[GetParam()];
    const std::vector<std::size_t> longest = longest_by_every_distance(input);
    std::vector<Match> matches(BlockMatchFinder::block);
    const std::size_t blocks = (input.size() + BlockMatchFinder::block - 1) / BlockMatchFinder::block;
    for (const std::size_t budget : {std::size_t{0}, HybridMatchFinder::default_budget, SIZE_MAX}) {
        for (std::size_t first = 0; first < blocks; ++first) {
            SCOPED_TRACE("budget " + std::to_string(budget) + ", from block " + std::to_string(first));
            HybridMatchFinder finder(input, first, budget);
            for (std::size_t index = first; index < blocks; ++index) {
                finder.find(index, matches);
                expect_longest(input, longest, index, matches);
            }
            if (budget == SIZE_MAX) {
                EXPECT_EQ(finder.blocks_sorted(), 0u);
            }
        }
    }
}

TEST_P(BlockMatchFinderCase, GivesTheSameShortestStreamOnAnyNumberOfThreads) {
    const auto& [name, input] = finder_cases()[GetParam()];
    const std::size_t shortest = shortest_stream_size(longest_by_every_distance(input));
    MemorySink one;
    ASSERT_FALSE(encode_lzss_optimal(input, Absolute, one, 1));
    EXPECT_EQ(one.bytes().size(), shortest);
    EXPECT_EQ(decode(one.bytes(), input.size(), Absolute, SIZE_MAX), input);
    for (const unsigned threads : {2u, 3u, 4u, 16u}) {
        MemorySink many;
        ASSERT_FALSE(encode_lzss_optimal(input, Absolute, many, threads));
        EXPECT_EQ(many.bytes(), one.bytes()) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Lzss, BlockMatchFinderCase, testing::Range<std::size_t>(0, finder_cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return finder_cases()[param.param].name;
                         });

}  // namespace
}  // namespace kit

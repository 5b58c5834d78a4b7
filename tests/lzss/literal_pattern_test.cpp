#include "lzss/literal_pattern.hpp"
#include "tests/lzss/exhaustive_search.hpp"
#include "tests/lzss/test_inputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>

namespace kit {
namespace {

using namespace kit::test;

const std::array<std::uint8_t, 4> signature{'L', 'z', 's', '1'};
// The signature's bytes, and zero, which the history matches.
const Bytes alphabet{0, 'L', 'z', 's', '1'};
// What the bytes before the stream may leave of the signature: nothing, each part, all of it.
const Bytes leads[] = {{}, {'L'}, {'L', 'z'}, {'L', 'z', 's'}, {'L', 'z', 's', '1'}};

std::string describe(const Bytes& input, const Bytes& lead, LzssAddressing addressing) {
    std::string text = "input";
    for (const std::uint8_t byte : input) text += ' ' + std::to_string(byte);
    return text + " after " + std::to_string(lead.size()) + " bytes, " +
           (addressing == LzssAddressing::Relative ? "relative" : "absolute");
}

void expect_rule_holds(const Bytes& input) {
    for (const LzssAddressing addressing : {Relative, Absolute}) {
        ExhaustiveSearch search(input, addressing, signature);
        for (const Bytes& lead : leads) {
            ASSERT_EQ(literals_force_pattern(input, signature, lead), !search.any(lead))
                << describe(input, lead, addressing);
        }
    }
}

TEST(LiteralsForcePattern, DecideExactlyTheInputsThatNoStreamKeepsTheSignatureOutOf) {
    // Every input of up to six bytes over the alphabet.
    Bytes input;
    for (std::size_t size = 0; size <= 6; ++size) {
        input.assign(size, 0);
        for (bool more = true; more;) {
            expect_rule_holds(input);
            if (testing::Test::HasFatalFailure()) return;
            // The next input of this size, counting in the alphabet.
            more = false;
            for (std::size_t at = 0; at < size && !more; ++at) {
                const auto index = static_cast<std::size_t>(
                    std::find(alphabet.begin(), alphabet.end(), input[at]) - alphabet.begin());
                if (index + 1 < alphabet.size()) {
                    input[at] = alphabet[index + 1];
                    more = true;
                } else {
                    input[at] = alphabet[0];
                }
            }
        }
    }
}

TEST(LiteralsForcePattern, DecideLongerInputsWhereTheGroupsOfEightFall) {
    // Long enough that a reference early on moves the signature's literals across a group's end, or cannot;
    // few zeros, so that the history leaves the exhaustive search few distances.
    const Bytes letters{'L', 'z', 's', '1', 'L', 'z', 's', '1', 'a', 0};
    std::mt19937 random(25);
    for (int round = 0; round < 1500; ++round) {
        Bytes input(7 + random() % 14);
        for (std::uint8_t& byte : input) byte = letters[random() % letters.size()];
        expect_rule_holds(input);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// An input of several blocks of the finders with no two-byte sequence twice, and so no match; then the signature
// at `at` and, where `copied` is set, the filler's 8 bytes from `copied` again just before it. With no match
// there is one parse, all literals: the signature is forced where its four fall in one group of 8. A reference
// (3 bytes or more of the copy) moves the groups past it by two items or more, so that some parse splits it.
struct Placement {
    std::string name;
    std::size_t at = 0;
    std::optional<std::size_t> copied;
    bool forced = false;

    friend void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }
};

// The filler: each pair of symbols once (the Lyndon words of one and two symbols, in order), over every byte but
// zero, which the history matches, and the signature's.
Bytes filler(std::size_t size) {
    Bytes symbols;
    for (int byte = 1; byte < 256; ++byte) {
        if (std::find(signature.begin(), signature.end(), byte) == signature.end()) {
            symbols.push_back(static_cast<std::uint8_t>(byte));
        }
    }
    Bytes bytes;
    for (std::size_t first = 0; first < symbols.size() && bytes.size() < size; ++first) {
        bytes.push_back(symbols[first]);
        for (std::size_t second = first + 1; second < symbols.size(); ++second) {
            bytes.insert(bytes.end(), {symbols[first], symbols[second]});
        }
    }
    bytes.resize(size);
    return bytes;
}

class LiteralsForcePatternInLaterBlocks : public testing::TestWithParam<Placement> {};

TEST_P(LiteralsForcePatternInLaterBlocks, FollowTheMatchesOfEveryBlock) {
    const Placement& placement = GetParam();
    constexpr std::size_t copy = 8;
    Bytes input = filler(3 * 4096 + 1000);
    if (placement.copied) {
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(*placement.copied), copy,
                    input.begin() + static_cast<std::ptrdiff_t>(placement.at - copy));
    }
    std::copy(signature.begin(), signature.end(), input.begin() + static_cast<std::ptrdiff_t>(placement.at));
    // On one thread, and on one a block, each finding its matches from the window before it.
    for (const unsigned threads : {1u, 4u}) {
        EXPECT_EQ(literals_force_pattern(input, signature, {}, threads), placement.forced) << threads << " threads";
    }
}

// The signature in the last block, which the input ends inside; a copy from the block before, or from the first.
INSTANTIATE_TEST_SUITE_P(
    Placements, LiteralsForcePatternInLaterBlocks,
    testing::Values(Placement{"InOneGroup", 3 * 4096 + 800, std::nullopt, true},
                    Placement{"AcrossAGroupsEnd", 3 * 4096 + 805, std::nullopt, false},
                    Placement{"AfterACopyFromTheBlockBefore", 3 * 4096 + 800, 2 * 4096 + 1500, false},
                    Placement{"AfterACopyFromFourKiBBack", 3 * 4096 + 800, 2 * 4096 + 800 - 8, false},
                    Placement{"AfterACopyTooFarBack", 3 * 4096 + 800, 2 * 4096 + 800 - 9, true}),
    [](const testing::TestParamInfo<Placement>& row) { return row.param.name; });

}  // namespace
}  // namespace kit

#include "lzss/literal_pattern.hpp"
#include "tests/lzss/exhaustive_search.hpp"
#include "tests/lzss/test_inputs.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kit

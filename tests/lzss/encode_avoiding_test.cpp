#include "lzss/encode_optimal.hpp"
#include "lzss/literal_pattern.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/reference_field.hpp"
#include "tests/lzss/exhaustive_search.hpp"
#include "tests/lzss/test_inputs.hpp"
#include "tests/support/bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace kit {
namespace {

using namespace kit::test;
using Pattern = std::array<std::uint8_t, 4>;

const Pattern signature{'L', 'z', 's', '1'};

struct Avoided {
    bool found = false;
    Bytes stream;
};

Avoided encode_avoiding(const Bytes& input, LzssAddressing addressing, const Pattern& pattern, const Bytes& lead,
                        unsigned threads = 1) {
    MemorySink sink;
    const AvoidingResult result = encode_lzss_avoiding(input, addressing, pattern, lead, sink, threads);
    EXPECT_FALSE(result.error);
    return {result.found, sink.bytes()};
}

Bytes optimal(const Bytes& input, LzssAddressing addressing) {
    MemorySink sink;
    EXPECT_FALSE(encode_lzss_optimal(input, addressing, sink));
    return sink.bytes();
}

struct PatternCase {
    const char* name;
    Pattern pattern;
    Bytes alphabet;  // of the inputs
};

TEST(EncodeLzssAvoiding, IsAsShortAsAnExhaustiveSearchOnTinyInputs) {
    const PatternCase cases[] = {
        {"Signature", signature, {'L', 'z', 's', '1'}},
        {"OverlapsItself", {'a', 'a', 'b', 'a'}, {'a', 'b'}},
        // Flag bytes of literals: a group's unused bits must not complete it.
        {"FlagOfLiterals", {'b', 0x07, 'a', 'b'}, {'a', 'b'}},
        {"FlagOfReferences", {0x01, 'a', 0x00, 0x00}, {'a', 'c'}},
    };
    std::mt19937 random(7);
    for (const PatternCase& c : cases) {
        for (int round = 0; round < 120; ++round) {
            Bytes input(4 + random() % 8);
            for (std::uint8_t& byte : input) byte = c.alphabet[random() % c.alphabet.size()];
            const Bytes lead(c.pattern.begin(), c.pattern.begin() + static_cast<std::ptrdiff_t>(random() % 4));
            for (LzssAddressing addressing : {Relative, Absolute}) {
                const std::optional<std::size_t> expected =
                    ExhaustiveSearch(input, addressing, c.pattern).shortest(lead);
                const Avoided avoided = encode_avoiding(input, addressing, c.pattern, lead);
                const std::string what = std::string(c.name) + " on " + std::string(input.begin(), input.end()) +
                                         " after " + std::to_string(lead.size());
                ASSERT_EQ(avoided.found, expected.has_value()) << what;
                if (!expected) continue;
                ASSERT_EQ(avoided.stream.size(), *expected) << what;
                ASSERT_FALSE(holds(lead, avoided.stream, c.pattern)) << what;
                ASSERT_EQ(decode(avoided.stream, input.size(), addressing, SIZE_MAX), input) << what;
            }
        }
    }
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct ProvokedCase {
    const char* name;
    Bytes input;
    Bytes lead;  // the original size's bytes, as the signed form puts them after the signature
    friend void PrintTo(const ProvokedCase& c, std::ostream* out) { *out << c.name; }
};

class Provoked : public testing::TestWithParam<ProvokedCase> {};

void expect_provoked(const Bytes& input, const Bytes& lead) {
    for (LzssAddressing addressing : {Relative, Absolute}) {
        const Bytes shortest = optimal(input, addressing);
        ASSERT_TRUE(holds(lead, shortest, signature));
        const Avoided avoided = encode_avoiding(input, addressing, signature, lead);
        ASSERT_TRUE(avoided.found);
        EXPECT_FALSE(holds(lead, avoided.stream, signature));
        EXPECT_EQ(decode(avoided.stream, input.size(), addressing, SIZE_MAX), input);
        EXPECT_GT(avoided.stream.size(), shortest.size());
        EXPECT_LE(avoided.stream.size(), shortest.size() + 8);
    }
}

TEST_P(Provoked, TheShortestStreamHoldsTheSignatureAndTheAvoidingOneDoesNot) {
    expect_provoked(GetParam().input, GetParam().lead);
}

// The original size big-endian, as the signed form's header ends.
Bytes size_field(std::size_t size) {
    const std::string field = be32(static_cast<std::uint32_t>(size));
    return {field.begin(), field.end()};
}

const Bytes header_lz = header_ends_in_lz();

INSTANTIATE_TEST_SUITE_P(
    Lzss, Provoked,
    testing::Values(
        // A size ending in "Lzs", then a flag byte 0x31: a literal, three references, two literals, two references.
        ProvokedCase{"SizeEndsInLzsFlagByteEnds",
                     concat({{'A'}, zeros18, zeros18, zeros18, {'B', 'C'}, zeros18, zeros18}), {0x00, 'L', 'z', 's'}},
        // A size ending in "Lz", a flag byte 0x73 and a literal "1".
        ProvokedCase{"SizeEndsInLzFlagByteAndLiteralEnd",
                     concat({{'1', 'B'}, zeros18, zeros18, {'C', 'D', 'E'}, zeros18}), {0x00, 0x00, 'L', 'z'}},
        // Four literals in one group, after a reference that can be split to move them across a group's end.
        ProvokedCase{"LiteralsInOneGroup", concat({{'Q'}, zeros18, {'L', 'z', 's', '1', 'R'}}), {0, 0, 0, 24}},
        // The same thousands of items on; only a zero run far back gives the parse room to move them.
        ProvokedCase{"LiteralsAfterManyGroups",
                     concat({random_bytes(1000, 9), Bytes(30, 0), random_bytes(3004, 10), {'L', 'z', 's', '1'},
                             text(3000)}),
                     {0, 0, 0x1B, 0x7E}},
        // And where the way back to that run crosses the start of a block of the programme.
        ProvokedCase{"LiteralsAfterManyBlocks",
                     concat({random_bytes(1000, 9), Bytes(30, 0), random_bytes(20004, 10), {'L', 'z', 's', '1'},
                             text(3000)}),
                     {0, 0, 0x5D, 0xE6}},
        // The header of the input's own size, as drenc writes it.
        ProvokedCase{"HeaderOfItsOwnSizeEndsInLz", header_lz, size_field(header_lz.size())}),
    [](const testing::TestParamInfo<ProvokedCase>& param) { return std::string(param.param.name); });

// Made here rather than in the table, which every test process makes: it takes megabytes.
TEST(ProvokedByItsOwnSize, HeaderEndsInLzs) {
    const Bytes input = header_ends_in_lzs();
    expect_provoked(input, size_field(input.size()));
}

TEST(EncodeLzssAvoiding, GivesTheSameStreamOnAnyNumberOfThreads) {
    // Text with the signature every 297 bytes, in several waves of the blocks whose references are found while
    // the programme works through the wave before, and more blocks of its way back than are done at once.
    Bytes input = text(200000);
    for (std::size_t at = 100; at + 4 < input.size(); at += 297) {
        std::copy(signature.begin(), signature.end(), input.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const Bytes lead = size_field(input.size());
    const Avoided one = encode_avoiding(input, Absolute, signature, lead);
    ASSERT_TRUE(one.found);
    EXPECT_FALSE(holds(lead, one.stream, signature));
    EXPECT_EQ(decode(one.stream, input.size(), Absolute, SIZE_MAX), input);
    for (const unsigned threads : {2u, 8u}) {
        const Avoided many = encode_avoiding(input, Absolute, signature, lead, threads);
        EXPECT_TRUE(many.found) << threads << " threads";
        EXPECT_TRUE(many.stream == one.stream) << threads << " threads";
    }
}

struct NoStreamCase {
    const char* name;
    Bytes input;
    Bytes lead;
};

TEST(EncodeLzssAvoiding, RefusesInputsThatNoStreamAvoidsTheSignatureFor) {
    const NoStreamCase cases[] = {
        // Four literals in the first group must spell it.
        {"JustTheSignature", {'L', 'z', 's', '1'}, {0, 0, 0, 4}},
        {"SignatureAmongLiterals", {'A', 'B', 'L', 'z', 's', '1'}, {0, 0, 0, 6}},
        // An original size of 0x4C7A7331 spells it in the header, whatever the stream.
        {"SizeSpellsIt", {'x'}, {'L', 'z', 's', '1'}},
    };
    for (const NoStreamCase& c : cases) {
        for (LzssAddressing addressing : {Relative, Absolute}) {
            const Avoided avoided = encode_avoiding(c.input, addressing, signature, c.lead);
            EXPECT_FALSE(avoided.found) << c.name;
            EXPECT_TRUE(avoided.stream.empty()) << c.name;
        }
    }
}

TEST(EncodeLzssAvoiding, RefusesWhereTheOnlyReferenceNamesAWindowPositionThatEndsTheSignature) {
    // Bytes of none of the signature's, but for "1abc" at 67 and "Lzs1abc" at 80, all literals up to there, the
    // signature's literals in one group. Its "1" starts the only match, 16 back, whose window position there is
    // 0x031: "Lzs" and the reference's low byte spell it just as the four literals would. The literals alone
    // leave a way out; the distances do not.
    Bytes input(120);
    for (std::size_t at = 0; at < input.size(); ++at) input[at] = static_cast<std::uint8_t>(0x80 + at);
    const std::string repeated = "1abc";
    const std::string signed_copy = "Lzs1abc";
    std::copy(repeated.begin(), repeated.end(), input.begin() + 67);
    std::copy(signed_copy.begin(), signed_copy.end(), input.begin() + 80);
    EXPECT_FALSE(literals_force_pattern(input, signature, {}));
    EXPECT_FALSE(encode_avoiding(input, Absolute, signature, {}).found);
    // Counting back, the same distance names 0x00F, and nothing stands in the way.
    const Avoided relative = encode_avoiding(input, Relative, signature, {});
    ASSERT_TRUE(relative.found);
    EXPECT_FALSE(holds({}, relative.stream, signature));
    EXPECT_EQ(decode(relative.stream, input.size(), Relative, SIZE_MAX), input);
}

TEST(EncodeLzssAvoiding, GivesTheShortestStreamWhereThatAvoidsTheSignatureAlready) {
    // Long enough that the way back crosses from one block of its programme into the one before; runs, where
    // every distance matches, take that search far longer and show nothing more.
    for (const DataKind& kind : kinds) {
        if (kind.name == std::string("Zeros") || kind.name == std::string("Run")) continue;
        const Bytes input = kind.make(20000);
        for (LzssAddressing addressing : {Relative, Absolute}) {
            const Bytes shortest = optimal(input, addressing);
            if (holds({}, shortest, signature)) continue;
            const Avoided avoided = encode_avoiding(input, addressing, signature, {});
            ASSERT_TRUE(avoided.found) << kind.name;
            EXPECT_EQ(avoided.stream.size(), shortest.size()) << kind.name;
            EXPECT_EQ(decode(avoided.stream, input.size(), addressing, SIZE_MAX), input) << kind.name;
        }
    }
}

}  // namespace
}  // namespace kit

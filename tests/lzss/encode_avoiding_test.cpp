#include "lzss/encode_optimal.hpp"
#include "lzss/match_finder.hpp"
#include "lzss/reference_field.hpp"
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

Avoided encode_avoiding(const Bytes& input, LzssAddressing addressing, const Pattern& pattern, const Bytes& lead) {
    MemorySink sink;
    const AvoidingResult result = encode_lzss_avoiding(input, addressing, pattern, lead, sink);
    EXPECT_FALSE(result.error);
    return {result.found, sink.bytes()};
}

bool holds(const Bytes& lead, const Bytes& stream, const Pattern& pattern) {
    Bytes all = lead;
    all.insert(all.end(), stream.begin(), stream.end());
    return std::search(all.begin(), all.end(), pattern.begin(), pattern.end()) != all.end();
}

Bytes optimal(const Bytes& input, LzssAddressing addressing) {
    MemorySink sink;
    EXPECT_FALSE(encode_lzss_optimal(input, addressing, sink));
    return sink.bytes();
}

// Every stream of an input without zero bytes (so that the history offers nothing), every distance of every
// reference and every value of the last group's unused flag bits: the shortest without the pattern.
class ExhaustiveSearch {
public:
    ExhaustiveSearch(const Bytes& input, LzssAddressing addressing, const Pattern& pattern, const Bytes& lead)
        : input_(input), addressing_(addressing), pattern_(pattern), lead_(lead) {}

    std::optional<std::size_t> shortest() {
        visit(0, 0);
        return best_;
    }

private:
    struct Item {
        bool literal;
        std::uint8_t b0, b1;
    };

    void visit(std::size_t position, std::uint64_t bits) {
        if (best_ && (bits + 7) / 8 >= *best_) return;
        if (position == input_.size()) return finish();
        items_.push_back({true, input_[position], 0});
        visit(position + 1, bits + 9);
        items_.pop_back();
        for (std::size_t distance = 1; distance <= std::min(position, lzss_history); ++distance) {
            std::size_t length = 0;
            while (length < lzss_max_length && position + length < input_.size() &&
                   input_[position + length - distance] == input_[position + length]) {
                ++length;
            }
            const std::uint32_t field = reference_field(addressing_, distance, position);
            for (std::size_t taken = lzss_min_length; taken <= length; ++taken) {
                items_.push_back({false, reference_low(field), reference_high(field, taken)});
                visit(position + taken, bits + 17);
                items_.pop_back();
            }
        }
    }

    void finish() {
        const unsigned unused_bits = items_.size() % 8 == 0 ? 0 : 8 - items_.size() % 8;
        for (unsigned unused = 0; unused < 1u << unused_bits; ++unused) {
            Bytes stream;
            for (std::size_t first = 0; first < items_.size(); first += 8) {
                const std::size_t count = std::min<std::size_t>(8, items_.size() - first);
                unsigned flags = count == 8 ? 0 : unused << count;
                for (std::size_t k = 0; k < count; ++k) flags |= items_[first + k].literal ? 1u << k : 0;
                stream.push_back(static_cast<std::uint8_t>(flags));
                for (std::size_t k = 0; k < count; ++k) {
                    stream.push_back(items_[first + k].b0);
                    if (!items_[first + k].literal) stream.push_back(items_[first + k].b1);
                }
            }
            if (!holds(lead_, stream, pattern_) && (!best_ || stream.size() < *best_)) best_ = stream.size();
        }
    }

    const Bytes& input_;
    LzssAddressing addressing_;
    const Pattern& pattern_;
    const Bytes& lead_;
    std::vector<Item> items_;
    std::optional<std::size_t> best_;
};

struct PatternCase {
    const char* name;
    Pattern pattern;
    Bytes alphabet;  // of the inputs: no zero, which the history would match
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
                    ExhaustiveSearch(input, addressing, c.pattern, lead).shortest();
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

TEST_P(Provoked, TheShortestStreamHoldsTheSignatureAndTheAvoidingOneDoesNot) {
    const ProvokedCase& c = GetParam();
    for (LzssAddressing addressing : {Relative, Absolute}) {
        const Bytes shortest = optimal(c.input, addressing);
        ASSERT_TRUE(holds(c.lead, shortest, signature));
        const Avoided avoided = encode_avoiding(c.input, addressing, signature, c.lead);
        ASSERT_TRUE(avoided.found);
        EXPECT_FALSE(holds(c.lead, avoided.stream, signature));
        EXPECT_EQ(decode(avoided.stream, c.input.size(), addressing, SIZE_MAX), c.input);
        EXPECT_GT(avoided.stream.size(), shortest.size());
        EXPECT_LE(avoided.stream.size(), shortest.size() + 8);
    }
}

// The original size big-endian, as the signed form's header ends.
Bytes size_field(std::size_t size) {
    const std::string field = be32(static_cast<std::uint32_t>(size));
    return {field.begin(), field.end()};
}

const Bytes header_lz = header_ends_in_lz();
const Bytes header_lzs = header_ends_in_lzs();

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
        ProvokedCase{"HeaderOfItsOwnSizeEndsInLz", header_lz, size_field(header_lz.size())},
        ProvokedCase{"HeaderOfItsOwnSizeEndsInLzs", header_lzs, size_field(header_lzs.size())}),
    [](const testing::TestParamInfo<ProvokedCase>& param) { return std::string(param.param.name); });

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

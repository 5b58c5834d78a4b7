#include "lzss/encode_optimal.hpp"
#include "tests/lzss/exhaustive_search.hpp"
#include "tests/lzss/plain_avoiding.hpp"
#include "tests/lzss/test_inputs.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kit {
namespace {

using namespace kit::test;

const std::array<std::uint8_t, 4> signature{'L', 'z', 's', '1'};

// Small inputs of the pieces that make the search work: the signature and its parts, runs of one byte and of
// zeros (which the history matches at every distance), repeats and bytes that match nothing.
Bytes small_input(std::mt19937& random) {
    const Bytes pieces[] = {{'L', 'z', 's', '1'}, {'L', 'z', 's'}, {'z', 's', '1'}, {'L'}, Bytes(9, 'A'),
                            Bytes(5, 0),           Bytes(20, 0),     {'1', 'a', 'b', 'c'}};
    Bytes input;
    while (input.size() < 30 + random() % 60) {
        if (random() % 3 == 0) {
            input.push_back(static_cast<std::uint8_t>(0x80 + random() % 64));
        } else {
            const Bytes& piece = pieces[random() % std::size(pieces)];
            input.insert(input.end(), piece.begin(), piece.end());
        }
    }
    return input;
}

// Bytes that match nothing, but for a few that repeat, after some of the signature, at a distance whose window
// position's low byte is (about) the signature's next one: "1" at 67, "z" at 140 name 0x31 and 0x7A. The
// distances decide whether a stream keeps it out.
Bytes repeat_after_signature(std::mt19937& random) {
    const bool one = random() % 2 == 0;
    const std::string repeated = one ? "1abc" : "zs1ab";
    const std::size_t copy = (one ? 66 : 139) + random() % 3;
    Bytes input(copy + 40 + random() % 8);
    for (std::size_t at = 0; at < input.size(); ++at) input[at] = static_cast<std::uint8_t>(0x80 + at % 120);
    const std::size_t signature_at = copy + 8 + random() % 16;
    const std::string before = std::string("Lzs1").substr(0, 4 - (repeated[0] == '1' ? 1 : 3));
    std::copy(repeated.begin(), repeated.end(), input.begin() + static_cast<std::ptrdiff_t>(copy));
    std::copy(before.begin(), before.end(), input.begin() + static_cast<std::ptrdiff_t>(signature_at));
    std::copy(repeated.begin(), repeated.end(),
              input.begin() + static_cast<std::ptrdiff_t>(signature_at + before.size()));
    return input;
}

TEST(EncodeLzssAvoiding, IsAsShortAsAPlainProgrammeOverEveryFlagByte) {
    std::mt19937 random(2025);
    for (int round = 0; round < 30; ++round) {
        const Bytes input = round % 3 == 0 ? repeat_after_signature(random) : small_input(random);
        Bytes lead(random() % 4);
        std::copy_n(signature.begin(), lead.size(), lead.begin());
        for (const LzssAddressing addressing : {Relative, Absolute}) {
            const std::optional<std::uint64_t> bits = plain_avoiding_bits(input, addressing, signature, lead);
            MemorySink sink;
            const AvoidingResult result = encode_lzss_avoiding(input, addressing, signature, lead, sink);
            const std::string what = "round " + std::to_string(round) + (addressing == Relative ? " relative" : " absolute");
            ASSERT_FALSE(result.error) << what;
            ASSERT_EQ(result.found, bits.has_value()) << what;
            if (!bits) continue;
            const Bytes& stream = sink.bytes();
            EXPECT_EQ(stream.size(), (*bits + 7) / 8) << what;
            EXPECT_FALSE(holds(lead, stream, signature)) << what;
            EXPECT_EQ(decode(stream, input.size(), addressing, SIZE_MAX), input) << what;
        }
    }
}

}  // namespace
}  // namespace kit

#include "lzss/decode_lzss.hpp"
#include "lzss/encode_lzss.hpp"
#include "tests/lzss/reference_decoder.hpp"
#include "tests/lzss/test_inputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kit {

// Beside the enumeration, where GoogleTest looks for it, so that a case shows its addressing by name.
static void PrintTo(LzssAddressing addressing, std::ostream* out) {
    *out << (addressing == LzssAddressing::Relative ? "Relative" : "Absolute");
}

namespace {

using namespace kit::test;

// Around a group of eight items, the longest reference, the window, and the decoder's internal blocks.
const std::size_t sizes[] = {0, 1, 2, 3, 8, 9, 17, 18, 19, 4095, 4096, 4097, 4114, 12289, 300007};

using RoundTripCase = std::tuple<DataKind, std::size_t, LzssAddressing>;

std::string round_trip_name(const testing::TestParamInfo<RoundTripCase>& param) {
    const auto& [kind, size, addressing] = param.param;
    return std::string(kind.name) + std::to_string(size) + testing::PrintToString(addressing);
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecodesToExactlyTheInput) {
    const auto& [kind, size, addressing] = GetParam();
    const Bytes input = kind.make(size);
    const Bytes stream = encode_lzss(input, addressing);
    EXPECT_EQ(decode(stream, size, addressing, SIZE_MAX), input);
    EXPECT_EQ(decode(stream, size, addressing, 1), input);
    EXPECT_EQ(test::reference_decode(stream, static_cast<std::uint32_t>(size), addressing), input);
    // Never longer than the input as literals, one flag byte for every eight.
    EXPECT_LE(stream.size(), size + (size + 7) / 8);
}

INSTANTIATE_TEST_SUITE_P(Lzss, RoundTrip,
                         testing::Combine(testing::ValuesIn(kinds), testing::ValuesIn(sizes),
                                          testing::Values(Relative, Absolute)),
                         round_trip_name);

struct StreamCase {
    const char* name;
    LzssAddressing addressing;
    Bytes input;
    Bytes stream;
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
};

class ExactStream : public testing::TestWithParam<StreamCase> {};

TEST_P(ExactStream, IsTheShortestForm) {
    const StreamCase& c = GetParam();
    EXPECT_EQ(encode_lzss(c.input, c.addressing), c.stream);
}

INSTANTIATE_TEST_SUITE_P(
    Lzss, ExactStream,
    testing::Values(
        // Two literals, then one reference two back that overlaps the six bytes it writes. Absolute
        // names the window position of the first literal, 0xFEE.
        StreamCase{"OverlapRelative", Relative, {'A', 'B', 'A', 'B', 'A', 'B', 'A', 'B'}, {0x03, 'A', 'B', 0x01, 0x03}},
        StreamCase{"OverlapAbsolute", Absolute, {'A', 'B', 'A', 'B', 'A', 'B', 'A', 'B'}, {0x03, 'A', 'B', 0xEE, 0xF3}},
        // Eighteen zeros are one reference into the zeroed window, one byte back.
        StreamCase{"ZeroWindowRelative", Relative, Bytes(18, 0), {0x00, 0x00, 0x0F}},
        StreamCase{"ZeroWindowAbsolute", Absolute, Bytes(18, 0), {0x00, 0xED, 0xFF}},
        // Nine literals take a second flag byte for the ninth.
        StreamCase{"SecondGroup", Relative, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 9}}),
    [](const testing::TestParamInfo<StreamCase>& param) { return std::string(param.param.name); });

TEST(EncodeLzss, ReachesBackTheWholeWindowAndNoFurther) {
    // A block repeated 4096 bytes later is all references; one repeated 4097 later has none within reach.
    for (LzssAddressing addressing : {Relative, Absolute}) {
        EXPECT_LT(encode_lzss(periodic(8192, 4096), addressing).size(), 4096 + 512 + 512);
        EXPECT_GT(encode_lzss(periodic(8194, 4097), addressing).size(), 8194);
    }
}

}  // namespace
}  // namespace kit

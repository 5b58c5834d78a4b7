#include "lzss/decode_lzss.hpp"
#include "lzss/memory_stream.hpp"
#include "tests/lzss/reference_decoder.hpp"
#include "tests/support/literal_stream.hpp"

#include <gtest/gtest.h>

#include <random>

namespace kit {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum LzssAddressing;

Bytes decode(const Bytes& stream, std::uint32_t original_size, LzssAddressing addressing, std::size_t piece = SIZE_MAX,
             std::size_t compressed_size = SIZE_MAX) {
    MemorySource source(stream, piece);
    MemorySink sink;
    const auto size = static_cast<std::uint32_t>(std::min(compressed_size, stream.size()));
    LzssResult result = decode_lzss(source, size, sink, original_size, addressing);
    EXPECT_FALSE(result.read_error);
    EXPECT_FALSE(result.write_error);
    EXPECT_EQ(result.produced, sink.bytes().size());
    return sink.bytes();
}

Bytes repeat(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct DecodeCase {
    const char* name;
    LzssAddressing addressing;
    Bytes stream;
    std::uint32_t original_size;
    Bytes expected;
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
};

class DecodeCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, ProduceExactlyTheseBytes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decode(c.stream, c.original_size, c.addressing), c.expected);
    // However the reads split the stream, the result is the same.
    EXPECT_EQ(decode(c.stream, c.original_size, c.addressing, 1), c.expected);
}

Bytes counting(std::size_t n) {
    Bytes bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

// Writes 0..n-1 as literals, one flag byte for every eight.
Bytes literals(std::size_t n) { return test::literal_stream(counting(n)); }

INSTANTIATE_TEST_SUITE_P(
    Lzss, DecodeCases,
    testing::Values(
        DecodeCase{"EightLiterals", Relative, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        // 0x34 0x12: length 5, d = 0x134; back 0x135 from r = 0 lands in the zeroed window.
        DecodeCase{"ReferenceFieldsRelative", Relative, {0x00, 0x34, 0x12}, 5, repeat(5, 0)},
        DecodeCase{"RunOfLastByte", Relative, {0x01, 0x41, 0x00, 0x02}, 6, repeat(6, 0x41)},
        DecodeCase{"ZeroWindowAtStartRelative", Relative, {0x00, 0x10, 0x00}, 3, repeat(3, 0)},
        DecodeCase{"ZeroWindowAtStartAbsolute", Absolute, {0x00, 0x00, 0x00}, 3, repeat(3, 0)},
        // d = 0xFFF: the write position itself, which holds zero until 4096 bytes are written.
        DecodeCase{"FullDistanceBeforeWrap", Relative, {0x01, 0x41, 0xFF, 0xF0}, 4, {0x41, 0, 0, 0}},
        // Absolute d = 0xFFE, length 4, once 0..17 fill 0xFEE to 0xFFF: the sources 0xFFE, 0xFFF,
        // 0x000 and 0x001 wrap round, the last two being the bytes this reference has just written.
        DecodeCase{"AbsoluteFieldWraps",
                   Absolute,
                   concat({literals(16), {0x03, 16, 17, 0xFE, 0xF1}}),
                   22,
                   concat({counting(18), {16, 17, 16, 17}})},
        // d one below r (0xFEE + 1): repeats the last byte written.
        DecodeCase{"AbsoluteOneBelowRepeats", Absolute, {0x01, 0x41, 0xEE, 0xF2}, 6, repeat(6, 0x41)},
        // d equal to r: each byte copied onto itself, so zeros from the untouched window.
        DecodeCase{"AbsoluteOntoItself", Absolute, {0x01, 0x41, 0xEF, 0xF0}, 4, {0x41, 0, 0, 0}},
        DecodeCase{"ZeroOriginalSize", Relative, {0xFF, 1, 2}, 0, {}},
        DecodeCase{"EmptyStream", Absolute, {}, 100, {}},
        // The started group runs on past the one byte wanted.
        DecodeCase{"GroupFinishesPastOriginalSize",
                   Relative,
                   {0x01, 0x41, 0x00, 0x00, 0x00, 0x00},
                   1,
                   repeat(7, 0x41)},
        DecodeCase{"StreamEndsBeforeOriginalSize", Relative, {0xFF, 1, 2, 3}, 100, {1, 2, 3}},
        // A reference whose second byte lies beyond the stream is not decoded.
        DecodeCase{"HalfReferenceAtEnd", Relative, {0x01, 0x41, 0x00}, 100, {0x41}},
        DecodeCase{"FlagByteAtEnd", Relative, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF}, 100, {1, 2, 3, 4, 5, 6, 7, 8}},
        // The original size is compared only before a flag byte: a second group is not begun.
        DecodeCase{"OriginalSizeStopsOnlyBetweenGroups",
                   Relative,
                   {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9},
                   8,
                   {1, 2, 3, 4, 5, 6, 7, 8}}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

TEST(DecodeLzss, ReadsNothingBeyondTheCompressedSize) {
    const Bytes stream = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9, 10};
    MemorySource source(stream);
    MemorySink sink;
    (void)decode_lzss(source, 5, sink, 100, Relative);
    EXPECT_EQ(sink.bytes(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(source.left(), stream.size() - 5);
}

// Random streams with many references, long enough to cross the decoder's
// internal buffers, against the plain decoder.
Bytes random_stream(std::mt19937& random, std::size_t groups) {
    Bytes stream;
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution literal(0.3);
    for (std::size_t g = 0; g < groups; ++g) {
        unsigned flags = 0;
        std::size_t at = stream.size();
        stream.push_back(0);
        for (int bit = 0; bit < 8; ++bit) {
            if (literal(random)) {
                flags |= 1u << bit;
                stream.push_back(static_cast<std::uint8_t>(byte(random)));
            } else {
                stream.push_back(static_cast<std::uint8_t>(byte(random)));
                stream.push_back(static_cast<std::uint8_t>(byte(random)));
            }
        }
        stream[at] = static_cast<std::uint8_t>(flags);
    }
    return stream;
}

TEST(DecodeLzss, MatchesThePlainDecoderOnRandomStreams) {
    std::mt19937 random(20261222);
    for (LzssAddressing addressing : {Relative, Absolute}) {
        for (std::size_t groups : {1u, 2u, 3u, 40u, 5000u, 60000u}) {
            Bytes stream = random_stream(random, groups);
            std::uniform_int_distribution<std::size_t> cut(0, stream.size());
            for (std::size_t compressed : {stream.size(), cut(random), cut(random)}) {
                for (std::uint32_t original : {0xFFFFFFFFu, static_cast<std::uint32_t>(groups * 40)}) {
                    SCOPED_TRACE(testing::Message() << groups << " groups, " << compressed << " of "
                                                    << stream.size() << " bytes, original " << original);
                    Bytes expected = test::reference_decode({stream.data(), compressed}, original, addressing);
                    EXPECT_EQ(decode(stream, original, addressing, SIZE_MAX, compressed), expected);
                    EXPECT_EQ(decode(stream, original, addressing, 4093, compressed), expected);
                }
            }
        }
    }
}

// How a decoding ends: what it produced, what it took of the stream, and whether the stream ended in an item.
struct EndCase {
    const char* name;
    Bytes stream;
    std::uint32_t original_size;
    LzssStop stop;
    std::uint64_t produced;
    std::uint64_t consumed;
    bool cut;
    friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
};

class EndCases : public testing::TestWithParam<EndCase> {};

TEST_P(EndCases, TellWhereTheDecodingStopped) {
    const EndCase& c = GetParam();
    for (const std::size_t piece : {SIZE_MAX, std::size_t{1}}) {
        MemorySource source(c.stream, piece);
        MemorySink sink;
        const LzssResult result =
            decode_lzss(source, static_cast<std::uint32_t>(c.stream.size()), sink, c.original_size, Relative, c.stop);
        EXPECT_EQ(result.produced, c.produced);
        EXPECT_EQ(result.consumed, c.consumed);
        EXPECT_EQ(result.cut, c.cut);
        EXPECT_EQ(sink.bytes().size(), c.produced);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DecodeLzss, EndCases,
    testing::Values(
        EndCase{"LastItemTakesTheLastByte", {0x01, 0x41, 0x00, 0x00}, 4, LzssStop::GroupEnd, 4, 4, false},
        EndCase{"FlagByteAlone", concat({literals(8), Bytes{0xFF}}), 100, LzssStop::GroupEnd, 8, 10, true},
        EndCase{"ReferenceCutInHalf", {0x01, 0x41, 0x00}, 100, LzssStop::GroupEnd, 1, 2, true},
        EndCase{"StreamEndsBeforeTheOriginalSize", {0xFF, 1, 2}, 100, LzssStop::GroupEnd, 2, 3, false},
        // The rest of a group after the original size is decoded, or left, as the stop says.
        EndCase{"GroupDecodedToItsEnd", {0x01, 0x41, 0x00, 0x00, 0x00, 0x00}, 1, LzssStop::GroupEnd, 7, 6, false},
        EndCase{"StopsAtTheItemThatReachesIt", {0x01, 0x41, 0x00, 0x00, 0x00, 0x00}, 1, LzssStop::Item, 1, 2, false},
        EndCase{"ItemThatPassesIt", {0x00, 0x00, 0x00, 0x00, 0x00}, 2, LzssStop::Item, 3, 3, false},
        EndCase{"NothingWanted", {0x00, 0x00, 0x00}, 0, LzssStop::Item, 0, 0, false},
        // Far past the whole groups: the stop is still exact at the item.
        EndCase{"LongStreamStopsAtTheItem", concat({literals(4000), Bytes{0x00, 0, 0, 0, 0}}), 4003, LzssStop::Item,
                4003, 4503, false}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// `before` literals of no period, then a group whose item `slot` is the
// reference (b0, b1) among literals, then groups of literals enough to keep
// the reference far from the end, where the decoder takes whole groups at once.
Bytes with_reference(std::size_t before, int slot, std::uint8_t b0, std::uint8_t b1) {
    std::mt19937 random(static_cast<unsigned>(before));
    auto literal = [&] { return static_cast<std::uint8_t>(random()); };
    Bytes prefix(before);
    for (std::uint8_t& byte : prefix) byte = literal();
    Bytes stream = test::literal_stream(prefix);
    // The groups of the prefix are filled up with literals, so that the reference's group starts a group.
    for (std::size_t i = before; i % 8 != 0; ++i) stream.push_back(literal());
    stream.push_back(static_cast<std::uint8_t>(~(1u << slot)));
    for (int item = 0; item < 8; ++item) {
        if (item == slot) {
            stream.insert(stream.end(), {b0, b1});
        } else {
            stream.push_back(literal());
        }
    }
    for (int i = 0; i < 4 * 9; ++i) stream.push_back(i % 9 == 0 ? 0xFF : literal());
    return stream;
}

void expect_as_plain_decoder(const Bytes& stream, LzssAddressing addressing) {
    const Bytes expected = test::reference_decode(stream, 0xFFFFFFFF, addressing);
    EXPECT_EQ(decode(stream, 0xFFFFFFFF, addressing), expected);
    EXPECT_EQ(decode(stream, 0xFFFFFFFF, addressing, 1), expected);
}

// Sources that overlap their target by every amount that changes how a
// reference is copied, and the farthest, at every item of a group.
TEST(DecodeLzss, CopiesEveryOverlapAsAByteCopyWould) {
    for (LzssAddressing addressing : {Relative, Absolute}) {
        for (std::size_t distance : {1u, 2u, 3u, 7u, 8u, 9u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 4095u, 4096u}) {
            for (std::size_t before : {std::size_t{24}, std::size_t{4100}}) {
                for (int slot = 0; slot < 8; ++slot) {
                    const std::size_t written = (before + 7) / 8 * 8 + static_cast<std::size_t>(slot);
                    const std::size_t field = addressing == Relative ? distance - 1 : (0xFEE + written - distance) & 0xFFF;
                    for (unsigned length = 3; length <= 18; ++length) {
                        SCOPED_TRACE(testing::Message() << "distance " << distance << ", length " << length << ", "
                                                        << written << " bytes before, item " << slot);
                        expect_as_plain_decoder(
                            with_reference(before, slot, static_cast<std::uint8_t>(field),
                                           static_cast<std::uint8_t>((field >> 4 & 0xF0) | (length - 3))),
                            addressing);
                    }
                }
            }
        }
    }
}

// Absolute sources about the end of the ring and at 0xFEE, where the first byte is written, before and
// after the ring has been filled.
TEST(DecodeLzss, WrapsAbsoluteSourcesRoundTheRing) {
    for (std::size_t field : {0xFE0u, 0xFEDu, 0xFEEu, 0xFEFu, 0xFF8u, 0xFFFu, 0x000u, 0x001u}) {
        for (std::size_t before : {0u, 8u, 16u, 24u, 4096u, 4104u}) {
            for (int slot : {0, 3, 7}) {
                for (unsigned length : {3u, 15u, 18u}) {
                    SCOPED_TRACE(testing::Message() << "field " << field << ", length " << length << ", " << before
                                                    << " bytes before, item " << slot);
                    expect_as_plain_decoder(with_reference(before, slot, static_cast<std::uint8_t>(field),
                                                           static_cast<std::uint8_t>((field >> 4 & 0xF0) | (length - 3))),
                                            Absolute);
                }
            }
        }
    }
}

// Every place the stream can end in its last groups, and every original size met with many groups left.
TEST(DecodeLzss, StopsWhereTheStreamOrTheOriginalSizeEnds) {
    std::mt19937 random(5);
    const Bytes stream = random_stream(random, 300);
    for (LzssAddressing addressing : {Relative, Absolute}) {
        for (std::size_t compressed = stream.size() - 40; compressed <= stream.size(); ++compressed) {
            SCOPED_TRACE(testing::Message() << compressed << " of " << stream.size() << " bytes");
            const Bytes expected = test::reference_decode({stream.data(), compressed}, 0xFFFFFFFF, addressing);
            EXPECT_EQ(decode(stream, 0xFFFFFFFF, addressing, SIZE_MAX, compressed), expected);
        }
        for (std::uint32_t original = 0; original <= 2000; ++original) {
            SCOPED_TRACE(testing::Message() << "original " << original);
            EXPECT_EQ(decode(stream, original, addressing), test::reference_decode(stream, original, addressing));
        }
    }
}

class FailingSink final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t>) override {
        ++writes;
        return std::make_error_code(std::errc::no_space_on_device);
    }
    int writes = 0;
};

TEST(DecodeLzss, StopsAtTheFirstFailedWrite) {
    std::mt19937 random(7);
    Bytes stream = random_stream(random, 100000);
    MemorySource source(stream);
    FailingSink sink;
    LzssResult result = decode_lzss(source, static_cast<std::uint32_t>(stream.size()), sink, 0xFFFFFFFF, Absolute);
    EXPECT_EQ(result.write_error, std::errc::no_space_on_device);
    EXPECT_EQ(sink.writes, 1);
    EXPECT_GT(source.left(), 0u);
}

// A sink that writes out what it was given while the decoding goes on: it keeps the bytes of each write and
// checks, at the next write and at the end, that they are still as they were given.
class LingeringSink final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t> bytes) override {
        check_last();
        ++writes;
        last_ = bytes;
        copy_.assign(bytes.begin(), bytes.end());
        output.insert(output.end(), bytes.begin(), bytes.end());
        return {};
    }
    std::error_code finish() override {
        check_last();
        ++finished;
        return {};
    }
    Bytes output;
    int writes = 0;
    int changed = 0;
    int finished = 0;

private:
    void check_last() {
        if (!std::equal(last_.begin(), last_.end(), copy_.begin(), copy_.end())) ++changed;
    }
    std::span<const std::uint8_t> last_;
    Bytes copy_;
};

TEST(DecodeLzss, KeepsTheBytesOfAWriteUntilTheNextReturnsAndTheLastUntilTheEnd) {
    std::mt19937 random(11);
    for (const LzssAddressing addressing : {Relative, Absolute}) {
        // Outputs below and above 8 MiB, which leave in chunks of 64 KiB and of 1 MiB: many chunks each, so
        // that both of the window's buffers are written and filled again.
        for (const std::size_t groups : {std::size_t{60000}, std::size_t{250000}}) {
            SCOPED_TRACE(groups);
            const Bytes stream = random_stream(random, groups);
            const Bytes expected = test::reference_decode(stream, 0xFFFFFFFF, addressing);
            ASSERT_EQ(expected.size() >= (std::size_t{8} << 20), groups > 60000) << expected.size();
            MemorySource source(stream);
            LingeringSink sink;
            const LzssResult result = decode_lzss(source, static_cast<std::uint32_t>(stream.size()), sink,
                                                  static_cast<std::uint32_t>(expected.size()), addressing);
            ASSERT_FALSE(result.write_error);
            EXPECT_GE(sink.writes, 4);
            EXPECT_EQ(sink.changed, 0);
            EXPECT_EQ(sink.finished, 1);
            EXPECT_EQ(sink.output, expected);
        }
    }
}

// A failure that a sink finds only once its writes have returned ends the decoding as one of theirs would.
TEST(DecodeLzss, ReportsAFailureTheSinkFindsAtTheEnd) {
    class LateFailingSink final : public ByteSink {
    public:
        std::error_code write(std::span<const std::uint8_t>) override { return {}; }
        std::error_code finish() override { return std::make_error_code(std::errc::no_space_on_device); }
    };
    const Bytes stream = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    MemorySource source(stream);
    LateFailingSink sink;
    EXPECT_EQ(decode_lzss(source, 9, sink, 8, Relative).write_error, std::errc::no_space_on_device);
}

TEST(DecodeLzss, ReportsASourceThatEndsBeforeTheCompressedSize) {
    const Bytes stream = {0xFF, 1, 2, 3};
    MemorySource source(stream);
    MemorySink sink;
    LzssResult result = decode_lzss(source, 10, sink, 100, Relative);
    EXPECT_EQ(result.read_error, std::errc::io_error);
}

}  // namespace
}  // namespace kit

// kitinfo's two limits, at them and on either side: sector padding (fewer than 2048 zero bytes that end the file
// at a multiple of 2048) and the largest original size a size-prefixed stream of its length can reach (144 bytes
// for each group of 17 stream bytes begun).
#include "lzss/memory_stream.hpp"
#include "stream_form/stream_test.hpp"
#include "tests/kitinfo/fixtures.hpp"
#include "tests/support/big_file.hpp"
#include "tests/support/case.hpp"
#include "tests/support/literal_stream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit::test {
namespace {

std::span<const std::uint8_t> as_bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A stream of `literals` literals in either wrapping, followed by `zeros` zero bytes: the signed one is
// 8 + literals + ceil(literals / 8) bytes long, the size-prefixed one 4 fewer.
std::string literals_then_zeros(const StreamForm& form, std::size_t literals, std::size_t zeros) {
    const std::string data(literals, 'x');
    const auto size = static_cast<std::uint32_t>(literals);
    const std::string header = form.signature ? "Lzs1" + be32(size) : le32(size);
    return header + literal_stream(data) + std::string(zeros, '\0');
}

std::uint32_t load_size(const std::string& bytes) {
    std::uint32_t size = 0;
    for (int k = 3; k >= 0; --k) size = size << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(k)]);
    return size;
}

struct PaddingCase {
    const char* name;
    std::string bytes;
    Verdict verdict;
    std::uint32_t padding;
    friend void PrintTo(const PaddingCase& c, std::ostream* out) { *out << c.name; }
};

constexpr const StreamForm& signed_stream = signed_form;
constexpr const StreamForm& size_prefixed = size_prefixed_form;

const PaddingCase padding_cases[] = {
    // Signed streams of 2049 bytes (1814 literals), 2048 (1813) and 2047 (1812); a size-prefixed one of 2049 (1817).
    {"MostPaddingThereIs", literals_then_zeros(signed_stream, 1814, 2047), Verdict::clean, 2047},
    {"MostPaddingSizePrefixed", literals_then_zeros(size_prefixed, 1817, 2047), Verdict::clean, 2047},
    {"LeastPaddingThereIs", literals_then_zeros(signed_stream, 1812, 1), Verdict::clean, 1},
    {"EndsAtASectorWithoutPadding", literals_then_zeros(signed_stream, 1813, 0), Verdict::clean, 0},
    {"AWholeSectorOfZerosIsNoPadding", literals_then_zeros(signed_stream, 1813, 2048), Verdict::surplus, 0},
    {"ZerosOneShortOfTheSector", literals_then_zeros(signed_stream, 1814, 2046), Verdict::surplus, 0},
    {"ZerosOnePastTheSector", literals_then_zeros(signed_stream, 1813, 1), Verdict::surplus, 0},
    {"SizePrefixedZerosPastASector", literals_then_zeros(size_prefixed, 1817, 2047 + 2048), Verdict::surplus, 0},
    {"PaddingWithAByteThatIsNotZero", literals_then_zeros(signed_stream, 1814, 2046) + "\x01", Verdict::surplus, 0},
    // An empty stream followed by zeros is only zeros.
    {"EmptyStreamThenZeros", literals_then_zeros(signed_stream, 0, 2040), Verdict::surplus, 0},
};

class Padding : public testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, EndsTheStreamAtASectorOnlyWhenShorterThanOne) {
    const PaddingCase& c = GetParam();
    const StreamForm& form = c.bytes.starts_with("Lzs1") ? signed_stream : size_prefixed;
    const StreamTest test = test_stream(as_bytes(c.bytes), form);
    EXPECT_EQ(verdict_name(test.verdict), std::string(verdict_name(c.verdict)));
    EXPECT_EQ(test.padding, c.padding);
    EXPECT_EQ(clean_stream(as_bytes(c.bytes), form).has_value(), c.verdict == Verdict::clean);
}

INSTANTIATE_TEST_SUITE_P(Limits, Padding, testing::ValuesIn(padding_cases),
                         [](const testing::TestParamInfo<PaddingCase>& param) { return std::string(param.param.name); });

// Read in pieces, as the decompressors read a file, the stream is judged as it is in memory: the decoder reads
// ahead of what it takes, and padding may lie in any piece.
TEST_P(Padding, IsJudgedAlikeWhateverTheReadsHandOut) {
    const PaddingCase& c = GetParam();
    const StreamForm& form = c.bytes.starts_with("Lzs1") ? signed_stream : size_prefixed;
    const std::span<const std::uint8_t> stream = as_bytes(c.bytes).subspan(form.header_length());
    const StreamTest whole = test_stream(as_bytes(c.bytes), form);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{17}, std::size_t{2047}}) {
        MemorySource source(stream, piece);
        MemorySink sink;
        const StreamDecoding decoding =
            decode_stream(source, form, whole.original_size, static_cast<std::uint32_t>(stream.size()), sink);
        EXPECT_FALSE(decoding.read_error) << piece;
        EXPECT_EQ(verdict_name(decoding.test.verdict), std::string(verdict_name(c.verdict))) << piece;
        EXPECT_EQ(decoding.test.padding, c.padding) << piece;
        // Padding is read to its end; bytes that cannot be padding are not.
        if (c.verdict == Verdict::clean) {
            EXPECT_EQ(source.left(), 0u) << piece;
            EXPECT_EQ(sink.bytes().size(), whole.original_size) << piece;
        }
    }
}

// Behind a stream longer than the decoder's blocks of 64 KiB: 8 + 72000 + 9000 bytes, 1136 past a sector.
TEST(Limits, PaddingBehindALongStream) {
    const std::string stream = literals_then_zeros(signed_stream, 72000, 0);
    ASSERT_EQ(stream.size() % sector_size, 1136u);
    const std::string padded = stream + std::string(sector_size - 1136, '\0');
    const StreamTest test = test_stream(as_bytes(padded), signed_stream);
    EXPECT_EQ(test.verdict, Verdict::clean);
    EXPECT_EQ(test.padding, 912u);
    std::string marked = padded;
    marked[stream.size() + 500] = 1;
    EXPECT_EQ(test_stream(as_bytes(marked), signed_stream).verdict, Verdict::surplus);
    EXPECT_EQ(test_stream(as_bytes(padded.substr(0, padded.size() - 1)), signed_stream).verdict, Verdict::surplus);
}

// Size-prefixed: `groups` groups of eight references of 18 zero bytes from the zeroed history, the last
// reference `last` bytes long; then, with `part`, one more group of a single reference of 18.
std::string references(std::uint32_t stated, int groups, int last, bool part) {
    std::string stream = le32(stated);
    for (int group = 0; group < groups; ++group) {
        stream += '\0';
        for (int item = 0; item < 8; ++item) {
            stream += '\0';
            stream += static_cast<char>((group == groups - 1 && item == 7 ? last : 18) - 3);
        }
    }
    if (part) stream += bytes({0x00, 0x00, 18 - 3});
    return stream;
}

struct SizeCase {
    const char* name;
    std::string bytes;
    bool clean;  // else no size-prefixed stream at all
    friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }
};

// Ten groups of 17 bytes make at most 1440; a group begun counts as a whole one.
const SizeCase size_cases[] = {
    {"AtTheLimit", references(1440, 10, 18, false), true},
    {"OneBelowTheLimit", references(1439, 10, 17, false), true},
    {"OneAboveTheLimit", references(1441, 10, 18, false), false},
    {"AtTheLimitOfAGroupBegun", references(1458, 10, 18, true), true},
    {"OneAboveTheLimitOfAGroupBegun", references(1459, 10, 18, true), false},
};

class OriginalSize : public testing::TestWithParam<SizeCase> {};

TEST_P(OriginalSize, IsReachableByTheStreamsLength) {
    const SizeCase& c = GetParam();
    const std::optional<StreamTest> test = clean_stream(as_bytes(c.bytes), size_prefixed_form);
    ASSERT_EQ(test.has_value(), c.clean);
    if (test) {
        EXPECT_EQ(test->original_size, load_size(c.bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, OriginalSize, testing::ValuesIn(size_cases),
                         [](const testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

std::string line(const std::string& file, const std::string& report) { return file + ": " + report + "\n"; }

// The same limits as a user meets them: each file's forms, and the status of the surplus among them.
TEST(KitinfoLimits, ReportsEachSideOfThem) {
    const std::string padded = literals_then_zeros(signed_stream, 1814, 2047);
    const std::string sector = literals_then_zeros(signed_stream, 1813, 2048);
    const FileTree files = {{"max.lz", size_cases[0].bytes},
                            {"over.lz", size_cases[2].bytes},
                            {"padded.lz", literals_then_zeros(size_prefixed, 1817, 2047)},
                            {"sector.lz", literals_then_zeros(size_prefixed, 1817, 2047 + 2048)},
                            {"padded.zmd", padded},
                            {"sector.zmd", sector}};
    const std::string padded_test = ", original size 1814, compressed size 4088: clean, 2047 bytes of padding";
    const std::string sector_test = ", original size 1813, compressed size 4088: surplus";
    const std::string container = "container of 1 piece, 0 bytes before the first signature";
    check_case("kitinfo",
               {.args = {"max.lz", "over.lz", "padded.lz", "sector.lz", "padded.zmd", "sector.zmd"},
                .before = files,
                .out = line("max.lz", "size-prefixed stream, original size 1440, compressed size 170: clean") +
                       line("max.lz", "1 stream tested, all clean") + line("over.lz", "unknown") +
                       line("over.lz", "no stream") +
                       line("padded.lz", "size-prefixed stream, original size 1817, compressed size 4092: clean, "
                                         "2047 bytes of padding") +
                       line("padded.lz", "1 stream tested, all clean") + line("sector.lz", "unknown") +
                       line("sector.lz", "no stream") + line("padded.zmd", "signed stream" + padded_test) +
                       line("padded.zmd", container) +
                       line("padded.zmd", "piece BGM00.ZMD, offset 0x0000, 4096 bytes: signed stream" + padded_test) +
                       line("padded.zmd", "1 stream tested, all clean") +
                       line("sector.zmd", "signed stream" + sector_test) + line("sector.zmd", container) +
                       line("sector.zmd", "piece BGM00.ZMD, offset 0x0000, 4096 bytes: signed stream" + sector_test) +
                       line("sector.zmd", "1 stream tested, 1 not clean"),
                .status = 1,
                .after = files});
}


// Offsets are 32-bit: a file of 4 GiB cannot be read, which wins over every other status. Sparse, so that it
// costs no disk.
TEST(KitinfoLimits, CannotReadAFileOfFourGibibytes) {
    TempDir dir;
    put_sparse(dir.path() / "big", 0x100000000, "Lzs1");
    RunResult result = run_program(program_path("kitinfo"), {"big"}, dir.path());
    EXPECT_EQ(result.out, "big: cannot read: File too large\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"big"});
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "big"), 0x100000000u);
}

}  // namespace
}  // namespace kit::test

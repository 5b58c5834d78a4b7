// Files that are not clean streams of the decompressor's form: each is refused, named for what it is, and left as
// it was, and the run goes on to the next name.
#include "lzss/encode_optimal.hpp"
#include "lzss/memory_stream.hpp"
#include "stream_form/stream_test.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/stream_files.hpp"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

const std::string text = "Every byte of the user's data, in order.";  // 40 bytes
// The groups of nine bytes start at offsets 4, 13, 22, 31 and 40, which fixes the cuts below. The
// first 14 bytes end with the flag byte at 13, with no item after it: broken. The first 30 end
// with the flag byte at 22 and seven of its literals, a whole item: truncated, with 16 + 7 = 23 of
// the 40 bytes made.
const std::string good = le32(40) + literal_stream(text);               // 49 bytes
// With its eight-byte header the groups start four bytes later, so the same two cuts fall at 18
// and 34. mlext takes only four bytes as header and so counts 49 bytes of stream here, not 45.
const std::string signed_good = "Lzs1" + be32(40) + literal_stream(text);

// The line for streams that were decoded and found wrong, with status -7, -8 or -9. The nature
// carries its own article, as in "a truncated stream", and the name comes twice, the second time
// as the argument for kitinfo.
std::string refusal(const std::string& name, const std::string& nature) {
    return "error: " + name + " is " + nature + "; see kitinfo " + name + "\n";
}
// The line for status -10, which is judged from the stated size and the length of the stream
// before any decoding. A reference takes two bytes and gives at most 15 + 3 = 18, so a full group
// of 17 bytes gives at most 8 * 18 = 144. By that count a 45-byte stream ends at 378 bytes, far
// below a stated 1000000.
std::string unreachable(const std::string& name) {
    return "error: " + name + " states an original size that its stream cannot reach; see kitinfo " + name + "\n";
}

// 37 bytes: the last group holds five items, and zero padding after it would read as three more literals.
const std::string short_text = text.substr(0, 37);

// A name of its own, not a second Mlext: fixtures in unnamed namespaces are different types, and
// googletest rejects two types under one suite name when they are linked into one program.
class MlextRefuses : public testing::TestWithParam<ProgramCase> {};
// In most of these cases the files after the run equal those before, so the comparison also shows
// that no temporary file is left and no short output has replaced the input.
TEST_P(MlextRefuses, Run) { check_case("mlext", GetParam()); }

// The padded case has four full groups and one of a flag byte and five literals, 42 bytes, and
// zeros up to 2048, so 2044 follow the header. Decoding must stop at 37 bytes, inside the group,
// and the zeros that fill the sector are then accepted. GroupRunsPastOriginalSize has zeros too,
// but its ten bytes fill no sector, so they are surplus. In PlainMemberOfReachableSize the "p",
// 0x70, is a flag byte whose low four bits mean references: "la" gives 1 + 3 = 4 bytes and "in" 14
// + 3 = 17, past the stated 12 with input still left.
INSTANTIATE_TEST_SUITE_P(
    Decompress, MlextRefuses,
    testing::Values(
        // "Lzs1" read as a little-endian size is 829,651,532.
        ProgramCase{.name = "SignedPiece",
                    .args = {"BGM00.ZMD"},
                    .before = {{"BGM00.ZMD", signed_good}},
                    .out = mlext_banner + "filename: BGM00.ZMD\n" + sizes(49, original_line(829651532)) +
                           unreachable("BGM00.ZMD"),
                    .status = -10,
                    .after = {{"BGM00.ZMD", signed_good}}},
        ProgramCase{.name = "DecompressedFileEdited",
                    .args = {"SCENE00.LZ"},
                    .before = {{"SCENE00.LZ", "Every byte, edited."}},
                    .out = mlext_banner + "filename: SCENE00.LZ\n" + sizes(15, original_line(0x72657645)) +
                           unreachable("SCENE00.LZ"),
                    .status = -10,
                    .after = {{"SCENE00.LZ", "Every byte, edited."}}},
        // A plain member whose first bytes state a size its length could reach: decoded, and found no stream.
        ProgramCase{.name = "PlainMemberOfReachableSize",
                    .args = {"a"},
                    .before = {{"a", le32(12) + "plain bytes"}},
                    .out = mlext_banner + "filename: a\n" + sizes(11, original_line(12)) +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", le32(12) + "plain bytes"}}},
        ProgramCase{.name = "Truncated",
                    .args = {"a"},
                    .before = {{"a", good.substr(0, 30)}},
                    .out = mlext_banner + "filename: a\n" + sizes(26, original_line(40)) +
                           refusal("a", "a truncated stream"),
                    .status = -7,
                    .after = {{"a", good.substr(0, 30)}}},
        // Cut after a flag byte: the item it begins is not there.
        ProgramCase{.name = "Broken",
                    .args = {"a"},
                    .before = {{"a", good.substr(0, 14)}},
                    .out = mlext_banner + "filename: a\n" + sizes(10, original_line(40)) +
                           refusal("a", "a broken stream"),
                    .status = -8,
                    .after = {{"a", good.substr(0, 14)}}},
        ProgramCase{.name = "SurplusBytes",
                    .args = {"a"},
                    .before = {{"a", good + "junk"}},
                    .out = mlext_banner + "filename: a\n" + sizes(49, original_line(40)) +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", good + "junk"}}},
        // The rest of the group would make six bytes more than the one stated.
        ProgramCase{.name = "GroupRunsPastOriginalSize",
                    .args = {"a"},
                    .before = {{"a", le32(1) + bytes({0x01, 0x41, 0, 0, 0, 0})}},
                    .out = mlext_banner + "filename: a\n" + sizes(6, original_line(1)) +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", le32(1) + bytes({0x01, 0x41, 0, 0, 0, 0})}}},
        // The one reference makes three bytes where two are stated.
        ProgramCase{.name = "ReferenceRunsPastOriginalSize",
                    .args = {"a"},
                    .before = {{"a", le32(2) + bytes({0x00, 0, 0})}},
                    .out = mlext_banner + "filename: a\n" + sizes(3, original_line(2)) +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", le32(2) + bytes({0x00, 0, 0})}}},
        ProgramCase{.name = "StreamOfNothingThenBytes",
                    .args = {"a"},
                    .before = {{"a", le32(0) + literal_stream("ignored")}},
                    .out = mlext_banner + "filename: a\n" + sizes(8, "original size: 0(0x0000)\n") +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", le32(0) + literal_stream("ignored")}}},
        ProgramCase{.name = "SectorPaddedGivesTheStatedSize",
                    .args = {"a"},
                    .before = {{"a", sector_padded(le32(37) + literal_stream(short_text))}},
                    .out = mlext_banner + "filename: a\n" + sizes(2044, original_line(37)) + complete,
                    .after = {{"a", short_text}}},
        ProgramCase{.name = "HeaderOnlyStatingASize",
                    .args = {"a"},
                    .before = {{"a", bytes({0x00, 0x01, 0x00, 0x00})}},
                    .out = mlext_banner + "filename: a\n" + sizes(0, "original size: 256(0x0100)\n") +
                           unreachable("a"),
                    .status = -10,
                    .after = {{"a", bytes({0x00, 0x01, 0x00, 0x00})}}},
        // Told before the temporary file is taken: a leftover one is not emptied, and one that cannot be
        // opened is not what the run reports.
        ProgramCase{.name = "UnreachableSizeLeavesTheTempFile",
                    .args = {"a"},
                    .before = {{"a", "plain text"}, {"@@TMP@@.DAT", "from a failed run"}},
                    .out = mlext_banner + "filename: a\n" + sizes(6, original_line(0x69616c70)) + unreachable("a"),
                    .status = -10,
                    .after = {{"a", "plain text"}, {"@@TMP@@.DAT", "from a failed run"}}},
        ProgramCase{.name = "UnreachableSizeBeforeTheTempFileIsOpened",
                    .args = {"a"},
                    .before = {{"a", "plain text"}, {"@@TMP@@.DAT/", ""}},
                    .out = mlext_banner + "filename: a\n" + sizes(6, original_line(0x69616c70)) + unreachable("a"),
                    .status = -10,
                    .after = {{"a", "plain text"}, {"@@TMP@@.DAT/", ""}}},
        // Each file on its own: the status is that of the first refused.
        ProgramCase{.name = "ManyNamesEachJudged",
                    .args = {"a", "b", "c", "d"},
                    .before = {{"a", good}, {"b", good.substr(0, 30)}, {"c", "plain text"}, {"d", good}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) + complete +
                           "filename: b\n" + sizes(26, original_line(40)) + refusal("b", "a truncated stream") +
                           "filename: c\n" + sizes(6, original_line(0x69616c70)) + unreachable("c") +
                           "filename: d\n" + sizes(45, original_line(40)) + complete,
                    .status = -7,
                    .after = {{"a", text}, {"b", good.substr(0, 30)}, {"c", "plain text"}, {"d", text}}}),
    case_name);

// Here a signature stands before the size, and only a file that carries it is judged at all. The
// refusals and their status numbers are the same as for mlext.
class DrextRefuses : public testing::TestWithParam<ProgramCase> {};
// Since both programs share the expected wording, a change to one of the messages has to be made
// in both or one of the two tables fails.
TEST_P(DrextRefuses, Run) { check_case("drext", GetParam()); }

// The padded file is again 2048 bytes, of which the longer header leaves 2040. One more zero makes
// 2049 and 2041: zeros count as padding only up to the end of the sector, so the same stream is
// then refused with -9. UnreachableSize has a folder in the place of the temporary file, which
// would give -3 if the opening came first. The last case is read with an eight-byte header
// although it was built with four, hence 4 + 45 - 8 = 41; its compressed size is printed before
// the signature is looked at.
INSTANTIATE_TEST_SUITE_P(
    Decompress, DrextRefuses,
    testing::Values(
        ProgramCase{.name = "Truncated",
                    .args = {"BGM00.ZMD"},
                    .before = {{"BGM00.ZMD", signed_good.substr(0, 34)}},
                    .out = drext_banner + "filename: BGM00.ZMD\n" + sizes(26, original_line(40)) +
                           refusal("BGM00.ZMD", "a truncated stream"),
                    .status = -7,
                    .after = {{"BGM00.ZMD", signed_good.substr(0, 34)}}},
        ProgramCase{.name = "Broken",
                    .args = {"a"},
                    .before = {{"a", signed_good.substr(0, 18)}},
                    .out = drext_banner + "filename: a\n" + sizes(10, original_line(40)) +
                           refusal("a", "a broken stream"),
                    .status = -8,
                    .after = {{"a", signed_good.substr(0, 18)}}},
        ProgramCase{.name = "SurplusBytes",
                    .args = {"a"},
                    .before = {{"a", signed_good + "Lzs1"}, {"@@TMP@@.DAT", "left over"}},
                    .out = drext_banner + "filename: a\n" + sizes(49, original_line(40)) +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", signed_good + "Lzs1"}}},
        ProgramCase{.name = "SectorPaddedGivesTheStatedSize",
                    .args = {"a"},
                    .before = {{"a", sector_padded("Lzs1" + be32(37) + literal_stream(short_text))}},
                    .out = drext_banner + "filename: a\n" + sizes(2040, original_line(37)) + complete,
                    .after = {{"a", short_text}}},
        ProgramCase{.name = "PaddingPastTheSectorIsSurplus",
                    .args = {"a"},
                    .before = {{"a", sector_padded("Lzs1" + be32(37) + literal_stream(short_text)) + '\0'}},
                    .out = drext_banner + "filename: a\n" + sizes(2041, original_line(37)) +
                           refusal("a", "a stream with surplus bytes"),
                    .status = -9,
                    .after = {{"a", sector_padded("Lzs1" + be32(37) + literal_stream(short_text)) + '\0'}}},
        ProgramCase{.name = "UnreachableSize",
                    .args = {"a"},
                    .before = {{"a", "Lzs1" + be32(1000000) + literal_stream(text)}, {"@@TMP@@.DAT/", ""}},
                    .out = drext_banner + "filename: a\n" + sizes(45, original_line(1000000)) + unreachable("a"),
                    .status = -10,
                    .after = {{"a", "Lzs1" + be32(1000000) + literal_stream(text)}, {"@@TMP@@.DAT/", ""}}},
        // Without the signature nothing is judged: the file is left as it was, with status 0, as always.
        ProgramCase{.name = "WithoutTheSignatureAsBefore",
                    .args = {"a"},
                    .before = {{"a", le32(1000000) + literal_stream(text)}},
                    .out = drext_banner + "filename: a\n" + sizes(41, ""),
                    .after = {{"a", le32(1000000) + literal_stream(text)}}}),
    case_name);

// A piece of 9000 bytes of the encoder's own, cut to 1200 bytes as an interrupted copy leaves it: the short
// output it gives is never written, by either decompressor, which calls it what kitinfo calls it (the cut
// falls between items or inside one).
TEST(Decompress, RefusesAnEncodedStreamCutShort) {
    // The text has to compress, but not too well. The repeated words become references, while the
    // changing numbers need other items, which keeps the encoded stream longer than the cut.
    std::string content;
    // The numbers run 0, 919, 838, 757 and so on. 7919 shares no factor with 1000, so none comes
    // back within 1000 lines, and 9000 bytes need fewer than 300.
    for (int line = 0; content.size() < 9000; ++line) {
        content += "Line " + std::to_string(line * 7919 % 1000) + ": the gate opens at dawn.\n";
    }
    // The loop stops only after a whole line and so may overshoot. The headers below state exactly
    // 9000, and the input must match them, or the stream would be wrong even before it is cut.
    content.resize(9000);
    const std::vector<std::uint8_t> input(content.begin(), content.end());
    // Both tuples have to deduce to the same type, a C string, a form and a std::string, as the
    // list in a range-for allows only one. The form and the header belong together: each header is
    // laid out as its program reads it.
    for (const auto& [program, form, header] :
         {std::tuple{"mlext", size_prefixed_form, le32(9000)}, std::tuple{"drext", signed_form, "Lzs1" + be32(9000)}}) {
        MemorySink stream;
        // The encoder must use the addressing of the same form, since a reference written for one
        // way of addressing copies other bytes under the other.
        ASSERT_FALSE(encode_lzss_optimal(input, form.addressing, stream));
        // The header counts towards the 1200 bytes, so 1196 or 1192 bytes of stream remain and the
        // two cuts need not fall alike. Either is enough for 70 full groups, which could give 70 *
        // 144 = 10080 bytes. The stated 9000 thus stays within reach, and the file is refused for
        // its stream, not for its size.
        const std::string cut = (header + std::string(stream.bytes().begin(), stream.bytes().end())).substr(0, 1200);
        // The verdict comes from the library and not from a fixed expectation, so a change in the
        // encoder that moves the cut does not break the test. The view only points into the
        // string, which has to outlive the call.
        const Verdict verdict =
            test_stream({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()}, form).verdict;
        // This also guards the cut itself: a stream of 1200 bytes or fewer would come through
        // whole and get neither verdict. It stops the test before an expected text is built from a
        // verdict that has none.
        ASSERT_TRUE(verdict == Verdict::truncated || verdict == Verdict::broken) << program;
        const bool truncated = verdict == Verdict::truncated;
        // The program name is a plain C string here, so it is turned into a std::string first;
        // comparing it directly with a literal would compare addresses.
        const std::string& title = std::string(program) == "mlext" ? mlext_banner : drext_banner;
        // The files before and after are the same, so the check fails if the short output replaces
        // the input or stays behind as a temporary file. Truncated goes with -7 and broken with
        // -8, the same pairs as in the tables above.
        check_case(program, {.name = program,
                             .args = {"a"},
                             .before = {{"a", cut}},
                             .out = title + "filename: a\n" + sizes(1200 - header.size(), original_line(9000)) +
                                    refusal("a", truncated ? "a truncated stream" : "a broken stream"),
                             .status = truncated ? -7 : -8,
                             .after = {{"a", cut}}});
    }
}

}  // namespace
}  // namespace kit::test

/*
 * Runs the mlext and drext programs on small files and compares what they print, the status they
 * return and the files they leave. The tables of ProgramCase values go one by one through
 * check_case, each with its arguments, the files before and after, and the expected output put
 * together from the banner, sizes and original_line helpers. A success replaces the input with its
 * decoded bytes and leaves no @@TMP@@.DAT behind, while a failure leaves the input as it was. The
 * two tests at the end set up their own folders, since they need permission bits or a second file
 * system.
 */
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/literal_stream.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kit::test {
namespace {

// Forty bytes make five full groups of a flag byte and eight literals, so literal_stream gives 5 +
// 40 = 45 bytes. That is the 45 in the expected sizes: the header, four bytes for mlext and eight
// for drext, is not counted.
const std::string text = "Every byte of the user's data, in order.";

// The fixture holds no state; it only ties the table below to the test body. The input here is a
// four-byte little-endian original size followed directly by the stream, with no signature to tell
// it from other files.
class Mlext : public testing::TestWithParam<ProgramCase> {};
// The expected text follows the order in which the program gets on: banner, file name, compressed
// size, original size, then the closing line or an error. Where a case stops short, the last line
// printed shows how far the run came.
TEST_P(Mlext, Run) { check_case("mlext", GetParam()); }

// Cases that give no status expect 0, and with several names the first failure decides: "gone"
// gives -2, so the -6 of the short "b" is not seen. In LongerLeftoverTempFileIsEmptiedFirst, 40
// bytes written over 100 without emptying would leave 60 of the x's at the end. InputIsTheTempFile
// is spelled with "./", so the program has to know the file itself, not its name, before it
// empties anything. TempFileCannotBeOpened shows no original size, as that line comes after the
// opening. WriteFailureKeepsInput allows 10 bytes where 40 are due.
INSTANTIATE_TEST_SUITE_P(
    Decompress, Mlext,
    testing::Values(
        ProgramCase{.name = "NoArgument", .out = mlext_banner + "usage: mlext <filename>\n", .status = -1},
        ProgramCase{.name = "Decompresses",
                    .args = {"a.bin"},
                    .before = {{"a.bin", le32(40) + literal_stream(text)}},
                    .out = mlext_banner + "filename: a.bin\n" + sizes(45, original_line(40)) + complete,
                    .after = {{"a.bin", text}}},
        ProgramCase{.name = "OriginalSizeZero",
                    .args = {"a"},
                    .before = {{"a", le32(0)}},
                    .out = mlext_banner + "filename: a\n" + sizes(0, "original size: 0(0x0000)\n") + complete,
                    .after = {{"a", ""}}},
        // The size is shown even where no stream of the file's length can reach it.
        ProgramCase{.name = "HexGrowsPastFourDigits",
                    .args = {"a"},
                    .before = {{"a", le32(74565) + literal_stream("x")}},
                    .out = mlext_banner + "filename: a\n" + sizes(2, "original size: 74565(0x12345)\n") +
                           "error: a states an original size that its stream cannot reach; see kitinfo a\n",
                    .status = -10,
                    .after = {{"a", le32(74565) + literal_stream("x")}}},
        ProgramCase{.name = "InputInAnotherDirectory",
                    .args = {"sub/a"},
                    .before = {{"sub/a", le32(40) + literal_stream(text)}},
                    .out = mlext_banner + "filename: sub/a\n" + sizes(45, original_line(40)) + complete,
                    .after = {{"sub/", ""}, {"sub/a", text}}},
        ProgramCase{.name = "LeftoverTempFileGoes",
                    .args = {"a"},
                    .before = {{"a", le32(40) + literal_stream(text)}, {"@@TMP@@.DAT", "from a failed run"}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) + complete,
                    .after = {{"a", text}}},
        ProgramCase{.name = "LongerLeftoverTempFileIsEmptiedFirst",
                    .args = {"a"},
                    .before = {{"a", le32(40) + literal_stream(text)}, {"@@TMP@@.DAT", std::string(100, 'x')}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) + complete,
                    .after = {{"a", text}}},
        ProgramCase{.name = "ManyNamesEachInTurn",
                    .args = {"a", "gone", "b", "c"},
                    .before = {{"a", le32(40) + literal_stream(text)}, {"b", "abc"}, {"c", le32(1) + literal_stream("c")}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) + complete +
                           "error: can't open gone\nfilename: b\nerror: b is too short for its header\n" +
                           "filename: c\n" + sizes(2, original_line(1)) + complete,
                    .status = -2,
                    .after = {{"a", text}, {"b", "abc"}, {"c", "c"}}},
        // Several names are each decoded beside their file: a @@TMP@@.DAT that could not be taken is not in the way.
        ProgramCase{.name = "ManyNamesNeedNoTempFileHere",
                    .args = {"a", "sub/b"},
                    .before = {{"a", le32(40) + literal_stream(text)},
                               {"sub/b", le32(1) + literal_stream("c")},
                               {"@@TMP@@.DAT/", ""}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) + complete +
                           "filename: sub/b\n" + sizes(2, original_line(1)) + complete,
                    .after = {{"a", text}, {"sub/", ""}, {"sub/b", "c"}, {"@@TMP@@.DAT/", ""}}},
        ProgramCase{.name = "FileNamedTwiceIsDoneOnce",
                    .args = {"a", "./a", "sub/../a"},
                    .before = {{"a", le32(40) + literal_stream(text)}, {"sub/", ""}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) + complete +
                           "error: ./a is the same file as a\nerror: sub/../a is the same file as a\n",
                    .status = -2,
                    .after = {{"a", text}, {"sub/", ""}}},
        ProgramCase{.name = "NamesWithSpacesAndUtf8",
                    .args = {"m\xC3\xBAsica de fondo.bin"},
                    .before = {{"m\xC3\xBAsica de fondo.bin", le32(40) + literal_stream(text)}},
                    .out = mlext_banner + "filename: m\xC3\xBAsica de fondo.bin\n" + sizes(45, original_line(40)) +
                           complete,
                    .after = {{"m\xC3\xBAsica de fondo.bin", text}}},
        ProgramCase{.name = "MissingInput",
                    .args = {"gone"},
                    .out = mlext_banner + "error: can't open gone\n",
                    .status = -2},
        ProgramCase{.name = "DirectoryInput",
                    .args = {"dir"},
                    .before = {{"dir/", ""}},
                    .out = mlext_banner + "error: can't open dir\n",
                    .status = -2,
                    .after = {{"dir/", ""}}},
        ProgramCase{.name = "ShorterThanHeader",
                    .args = {"a"},
                    .before = {{"a", "abc"}},
                    .out = mlext_banner + "filename: a\nerror: a is too short for its header\n",
                    .status = -6,
                    .after = {{"a", "abc"}}},
        ProgramCase{.name = "InputIsTheTempFile",
                    .args = {"./@@TMP@@.DAT"},
                    .before = {{"@@TMP@@.DAT", le32(40) + literal_stream(text)}},
                    .out = mlext_banner + "filename: ./@@TMP@@.DAT\n" + sizes(45, "") + "error: can't open tempfile\n",
                    .status = -3,
                    .after = {{"@@TMP@@.DAT", le32(40) + literal_stream(text)}}},
        ProgramCase{.name = "TempFileCannotBeOpened",
                    .args = {"a"},
                    .before = {{"a", le32(40) + literal_stream(text)}, {"@@TMP@@.DAT/", ""}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, "") + "error: can't open tempfile\n",
                    .status = -3,
                    .after = {{"a", le32(40) + literal_stream(text)}, {"@@TMP@@.DAT/", ""}}},
        ProgramCase{.name = "WriteFailureKeepsInput",
                    .args = {"a"},
                    .before = {{"a", le32(40) + literal_stream(text)}},
                    .out = mlext_banner + "filename: a\n" + sizes(45, original_line(40)) +
                           "error: can't write tempfile\n",
                    .status = -4,
                    .after = {{"a", le32(40) + literal_stream(text)}},
                    .options = {.file_size_limit = 10}}),
    case_name);

// Kept apart from Mlext because the header differs: four signature bytes, then the original size
// as four big-endian bytes, so the stream starts at offset 8.
class Drext : public testing::TestWithParam<ProgramCase> {};
// The same check as for mlext with the other program name. The banner in each expected output has
// to be the one of drext, or the case fails on its first line.
TEST_P(Drext, Run) { check_case("drext", GetParam()); }

// In AbsoluteAddressing, flag 0x01 marks the first item as a literal, 0x41, and the next as a
// reference. Its bytes EE F1 give position 0xFEE and length 1 + 3 = 4, so 1 + 4 = 5 bytes come
// out; the copy reads bytes it has just written and must go one at a time. BigEndianSize would be
// 65536 if read from the other end; its stream is 32 groups of nine bytes, 288. A wrong signature
// is no error: the status is 0, there is no closing line, the input stays, and a leftover
// temporary file still goes.
INSTANTIATE_TEST_SUITE_P(
    Decompress, Drext,
    testing::Values(
        ProgramCase{.name = "NoArgument", .out = drext_banner + "usage: drext <filename>\n", .status = -1},
        ProgramCase{.name = "Decompresses",
                    .args = {"BGM03.ZMD"},
                    .before = {{"BGM03.ZMD", "Lzs1" + be32(40) + literal_stream(text)}},
                    .out = drext_banner + "filename: BGM03.ZMD\n" + sizes(45, original_line(40)) + complete,
                    .after = {{"BGM03.ZMD", text}}},
        // The window starts at 0xFEE, so the reference to 0xFEE repeats the first byte.
        ProgramCase{.name = "AbsoluteAddressing",
                    .args = {"a"},
                    .before = {{"a", "Lzs1" + be32(5) + bytes({0x01, 0x41, 0xEE, 0xF1})}},
                    .out = drext_banner + "filename: a\n" + sizes(4, original_line(5)) + complete,
                    .after = {{"a", "AAAAA"}}},
        ProgramCase{.name = "BigEndianSize",
                    .args = {"a"},
                    .before = {{"a", "Lzs1" + bytes({0, 0, 1, 0}) + literal_stream(std::string(256, 'x'))}},
                    .out = drext_banner + "filename: a\n" + sizes(288, "original size: 256(0x0100)\n") + complete,
                    .after = {{"a", std::string(256, 'x')}}},
        // The fourth byte counts as much as the others.
        ProgramCase{.name = "SignatureDiffersInTheLastByte",
                    .args = {"a"},
                    .before = {{"a", "Lzs2" + be32(40) + literal_stream(text)}, {"@@TMP@@.DAT", "left over"}},
                    .out = drext_banner + "filename: a\n" + sizes(45, ""),
                    .after = {{"a", "Lzs2" + be32(40) + literal_stream(text)}}},
        ProgramCase{.name = "SignatureDiffersInCase",
                    .args = {"a"},
                    .before = {{"a", "lzs1" + be32(40) + literal_stream(text)}},
                    .out = drext_banner + "filename: a\n" + sizes(45, ""),
                    .after = {{"a", "lzs1" + be32(40) + literal_stream(text)}}},
        ProgramCase{.name = "ShorterThanHeader",
                    .args = {"a"},
                    .before = {{"a", "Lzs1abc"}},
                    .out = drext_banner + "filename: a\nerror: a is too short for its header\n",
                    .status = -6,
                    .after = {{"a", "Lzs1abc"}}},
        ProgramCase{.name = "WriteFailureKeepsInput",
                    .args = {"a"},
                    .before = {{"a", "Lzs1" + be32(40) + literal_stream(text)}},
                    .out = drext_banner + "filename: a\n" + sizes(45, original_line(40)) +
                           "error: can't write tempfile\n",
                    .status = -4,
                    .after = {{"a", "Lzs1" + be32(40) + literal_stream(text)}},
                    .options = {.file_size_limit = 10}}),
    case_name);

// The result takes the place of the input as another file, so its mode has to be carried over on
// purpose. Comparing contents alone would not notice the loss.
TEST(Decompress, KeepsThePermissionsOfTheInput) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so nothing below runs here, though it still has to
    // compile.
    GTEST_SKIP() << "Windows keeps no permission bits";
#endif
    TempDir dir;
    dir.put("a", le32(40) + literal_stream(text));
    const std::string path = (dir.path() / "a").string();
    // 0604 lets others read but not the group, a mode that usual creation masks do not give. A
    // result that merely got default permissions would therefore not pass by chance.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    RunResult result = run_program(program_path("mlext"), {"a"}, dir.path());
    // Asserted, not expected: after a failed run the untouched input would still have its mode,
    // and the check below would pass without meaning anything.
    ASSERT_EQ(result.status, 0);
    // The word struct is needed, as the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, which stat returns in the same field, and keeps the
    // set-ID and sticky bits along with the nine permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// A file dropped on the program from another volume: the temporary file
// cannot simply be renamed over it.
TEST(Decompress, ReplacesAnInputOnAnotherFileSystem) {
    // The working directory of the run, where the temporary file goes when a single name is given.
    // It must lie on a different file system from the input.
    TempDir here;
#ifdef _WIN32
    // Wine shows the Unix root as drive Z:, and its /dev/shm as a volume of its own.
    const std::filesystem::path shm = "Z:/dev/shm";
#else
    const std::filesystem::path shm = "/dev/shm";
#endif
    struct stat here_info {}, shm_info {};
    // The device numbers are compared last, once both calls have filled their structures. Equal
    // numbers mean one file system, where a plain rename would do and the test would prove
    // nothing, so it is skipped.
    if (::stat(shm.string().c_str(), &shm_info) != 0 || ::stat(here.path().string().c_str(), &here_info) != 0 ||
        here_info.st_dev == shm_info.st_dev) {
        GTEST_SKIP() << shm << " is not a file system of its own here";
    }
    // Made only after the check above, since the folder may not exist at all.
    TempDir there(shm);
    there.put("a", "Lzs1" + be32(40) + literal_stream(text));
    const std::string input = (there.path() / "a").string();
    // The input is named by its full path while the program runs in the other folder; this is what
    // puts the input and the temporary file on two file systems.
    RunResult result = run_program(program_path("drext"), {input}, here.path());
    EXPECT_EQ(result.out, drext_banner + "filename: " + input + "\n" + sizes(45, original_line(40)) + complete);
    EXPECT_EQ(result.status, 0);
    // The whole folder is compared, so a partial copy left beside the input would fail too.
    EXPECT_EQ(there.tree(), (FileTree{{"a", text}}));
    // Nothing may stay in the working directory either: after copying across, the temporary file
    // has to be removed, which a rename would have done by itself.
    EXPECT_EQ(here.tree(), FileTree{});
}

}  // namespace
}  // namespace kit::test

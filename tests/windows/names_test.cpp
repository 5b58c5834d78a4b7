#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/table_archive.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace kit::test {
namespace {

std::string caught(const std::string& text) { return "catch " + text + "\n"; }

std::string one_member(const std::string& name, const std::string& bytes) {
    return entry(name, 0x20) + terminator(0x20 + static_cast<std::uint32_t>(bytes.size())) + bytes;
}
std::string listing(const std::string& name, std::size_t size) {
    return mlcut_member(0, 0x20, 0x20 + static_cast<std::uint32_t>(size), name);
}

// U+D800 and U+DC00 with nothing to pair with: not valid UTF-16, as Windows may hand them to a program.
const std::string lone_high = "\xED\xA0\x80";
const std::string lone_low = "\xED\xB0\x80";
const std::string note = "\xE2\x99\xAA";            // U+266A
const std::string music = "\xF0\x9F\x8E\xB5";       // U+1F3B5, beyond the BMP: a surrogate pair in UTF-16
const std::string song = "\xE6\x9B\xB2" "01.bin";   // U+66F2

// Eight literals behind a size of 8.
const std::string packed = le32(8) + literal_stream("Windows!");

class MlcutNames : public testing::TestWithParam<ProgramCase> {};
TEST_P(MlcutNames, Runs) { check_case("mlcut", GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Windows, MlcutNames,
    testing::Values(
        ProgramCase{.name = "ExpandsItsOwnWildcards",
                    .args = {"*.arc"},
                    .before = {{"b.arc", one_member("B", "bb")}, {"a.arc", one_member("A", "a")}, {"c.txt", "x"}},
                    .out = listing("A", 1) + listing("B", 2),
                    .after = {{"a.arc", one_member("A", "a")},
                              {"b.arc", one_member("B", "bb")},
                              {"c.txt", "x"},
                              {"A", "a"},
                              {"B", "bb"}}},
        ProgramCase{.name = "WritesMemberNamesAsUtf16",
                    .args = {"arc"},
                    .before = {{"arc", entry(song, 0x30) + entry(music + note, 0x31) + terminator(0x33) + "xyz"}},
                    .out = "sizeofs: 000c fofs: 0030 nofs: 0031 fsize: 0001\nname : " + song + "\n\n" +
                           "sizeofs: 001c fofs: 0031 nofs: 0033 fsize: 0002\nname : " + music + note + "\n\n",
                    .after = {{"arc", entry(song, 0x30) + entry(music + note, 0x31) + terminator(0x33) + "xyz"},
                              {song, "x"},
                              {music + note, "yz"}}},
        // Wine cannot make a file of such a name, so that a file "arc" stands in to show it is not looked up.
        ProgramCase{.name = "ReportsAnArgumentThatIsNotUtf16AsInvalidUtf8",
                    .args = {"arc" + lone_high, lone_low + "arc", "arc"},
                    .before = {{"arc", one_member("A", "a")}},
                    .out = caught("4invalid UTF-8 sequence") + caught("4invalid UTF-8 sequence") + listing("A", 1),
                    .after = {{"arc", one_member("A", "a")}, {"A", "a"}}}),
    case_name);

// A device or a name that Windows changes is no plain file of the folder: it ends its archive as a file that cannot
// be created, and the next archive goes on. Without the refusal, NUL's bytes would vanish as "extracted", COM1.dat
// would go to a serial port and "a." would land in the file "a".
ProgramCase refused_names() {
    const std::vector<std::string> names = {"NUL", "CON", "AUX.TXT", "COM1.dat", "lpt\xC2\xB9", "CONOUT$",
                                            "PRN .x", "a.", "b "};
    ProgramCase test_case{.name = "RefusesDeviceNamesAndNamesWindowsChanges"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string archive = "arc" + std::to_string(i);
        test_case.args.push_back(archive);
        test_case.before[archive] = one_member(names[i], "x");
        test_case.out += listing(names[i], 1) + caught("Cannot open or create file '" + names[i] + "'");
    }
    test_case.args.push_back("last");
    test_case.before["last"] = one_member("a", "y");
    test_case.out += listing("a", 1);
    test_case.after = test_case.before;
    test_case.after["a"] = "y";
    return test_case;
}

INSTANTIATE_TEST_SUITE_P(WindowsRefuses, MlcutNames, testing::Values(refused_names()), case_name);

// An 8.3 short name reaches the file of another long name, which the member would replace.
TEST(MlcutShortNames, RefusesAMemberNamedAsAnotherFilesShortName) {
    TempDir dir;
    dir.put("longer name.zmd", "keep");
    wchar_t short_path[MAX_PATH];
    const std::wstring long_path = (dir.path() / L"longer name.zmd").wstring();
    ASSERT_GT(::GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH), 0u);
    const std::string short_name = utf8_name(std::filesystem::path(short_path).filename());
    ASSERT_NE(short_name, "longer name.zmd");
    ASSERT_LE(short_name.size(), 12u);
    dir.put("arc", one_member(short_name, "x"));
    RunResult result = run_program(program_path("mlcut"), {"arc"}, dir.path());
    EXPECT_EQ(result.out, listing(short_name, 1) + caught("Cannot open or create file '" + short_name + "'"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.tree(), (FileTree{{"arc", one_member(short_name, "x")}, {"longer name.zmd", "keep"}}));
}

class MlextNames : public testing::TestWithParam<ProgramCase> {};
TEST_P(MlextNames, Runs) { check_case("mlext", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Windows, MlextNames,
                         testing::Values(ProgramCase{
                             .name = "ReplacesAFileNamedBeyondTheBmp",
                             .args = {music + ".bin"},
                             .before = {{music + ".bin", packed}},
                             .out = mlext_banner + "filename: " + music +
                                    ".bin\ncompress size: 9(0x0009)\noriginal size: 8(0x0008)\n\ncomplete.\n",
                             .after = {{music + ".bin", "Windows!"}}}),
                         case_name);

}  // namespace
}  // namespace kit::test

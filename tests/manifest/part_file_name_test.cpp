/*
 * Checks the names under which parts become files: `substitute_file_name` makes one from a part's
 * name and a number, and `is_part_file_name` tells whether a name may be used in a given folder.
 * The two are tied together, as each substitute must also pass the check. On Windows the answer
 * depends on the files the folder holds too, so that test makes real folders.
 */
#include "manifest/part_file_name.hpp"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <windows.h>
#endif

namespace kit {
namespace {

struct SubstituteCase {
    std::string label;
    std::string name;
    // Goes behind a tilde and before the last extension: "a.b.c" with 3 gives "a.b~3.c".
    unsigned number;
    std::string file;
};

class SubstituteName : public testing::TestWithParam<SubstituteCase> {};

TEST_P(SubstituteName, KeepsTheExtensionAndIsAPlainName) {
    const SubstituteCase& c = GetParam();
    const std::string file = substitute_file_name(c.name, c.number);
    EXPECT_EQ(file, c.file);
    EXPECT_TRUE(is_part_file_name(file, "."));
}

// A dot or blank at the end counts as an underscore when the extension is sought: "a." gives
// "a_~2", and ".." gives "._~2", as a leading dot starts no extension. Each byte that is not UTF-8
// gives one underscore, while a whole three-byte character stays.
INSTANTIATE_TEST_SUITE_P(
    Names, SubstituteName,
    testing::Values(SubstituteCase{"extension", "a.bin", 2, "a~2.bin"},
                    SubstituteCase{"last_dot_only", "a.b.c", 3, "a.b~3.c"},
                    SubstituteCase{"no_extension", "README", 2, "README~2"},
                    SubstituteCase{"leading_dot", ".hidden", 2, ".hidden~2"},
                    SubstituteCase{"twelve_bytes", "SCENE001.BIN", 10, "SCENE001~10.BIN"},
                    SubstituteCase{"device", "CON", 2, "CON~2"},
                    SubstituteCase{"trailing_dot", "a.", 2, "a_~2"},
                    SubstituteCase{"trailing_blank", "a ", 2, "a_~2"},
                    SubstituteCase{"dot", ".", 2, "_~2"},
                    SubstituteCase{"dot_dot", "..", 2, "._~2"},
                    SubstituteCase{"separators", "a/b\\c:d", 2, "a_b_c_d~2"},
                    SubstituteCase{"windows_signs", "a<b>?*|\"", 2, "a_b_____~2"},
                    SubstituteCase{"control", std::string("a\tb\x01", 4), 2, "a_b_~2"},
                    SubstituteCase{"not_utf8", "A\xFF\xC3.bin", 2, "A__~2.bin"},
                    SubstituteCase{"utf8_kept", "\xE6\x9B\xB2.bin", 2, "\xE6\x9B\xB2~2.bin"}),
    [](const testing::TestParamInfo<SubstituteCase>& param) { return param.param.label; });

TEST(PartFileName, RefusesWhatIsNoPlainNameOfTheFolder) {
    for (const std::string name : {"", ".", "..", "a/b", "/etc/passwd", "..\\x", "C:x", "\xFF"}) {
        EXPECT_FALSE(is_part_file_name(name, ".")) << name;
    }
    // Two dots are refused as a whole name or a step upwards, not as a beginning: "..a" passes.
    for (const std::string name : {"BGM00.ZMD", "a b.txt", "..a", "\xE6\x9B\xB2"}) {
        EXPECT_TRUE(is_part_file_name(name, ".")) << name;
    }
}

#ifdef _WIN32
// An 8.3 short name reaches the file of another long name in the folder it is looked up in, and only there.
TEST(PartFileName, RefusesTheShortNameOfAnotherFileOfItsFolder) {
    test::TempDir folder, elsewhere;
    folder.put("longer name.zmd", "keep");
    wchar_t short_path[MAX_PATH];
    const std::wstring long_path = (folder.path() / L"longer name.zmd").wstring();
    // The call returns zero when it fails, and `short_path` is then of no use.
    ASSERT_GT(::GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH), 0u);
    const std::string short_name = test::utf8_name(std::filesystem::path(short_path).filename());
    // A volume that keeps no 8.3 names gives the long name back, and the checks below would then
    // not be about a short name.
    ASSERT_NE(short_name, "longer name.zmd");
    EXPECT_FALSE(is_part_file_name(short_name, test::utf8_name(folder.path())));
    // The same text passes here, as `elsewhere` holds no file that it could reach.
    EXPECT_TRUE(is_part_file_name(short_name, test::utf8_name(elsewhere.path())));
}
#endif

}  // namespace
}  // namespace kit

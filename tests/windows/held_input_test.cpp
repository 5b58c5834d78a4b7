// A file that a run of the kit holds on Windows: another run that would replace it is refused at once with nothing
// touched, and no other program can write to it meanwhile.
#include "tests/reliability/fixtures.hpp"
#include "util/file.hpp"
#include "util/utf16.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace kit::test {
namespace {

const std::string content = sample_text(3000);
const std::string in_use = "x: cannot read: in use by another run\n";

// One program run against a held file. `before` is the folder at the start and also at the end, as
// a refused run changes nothing.
struct HeldCase {
    std::string program;
    std::vector<std::string> args;
    FileTree before;
    std::string input;  // the file held
    std::string out;
    int status;
};

void PrintTo(const HeldCase& test_case, std::ostream* stream) { *stream << test_case.program; }

// The refusal differs by program: mlext and undelta report it in words of their own, and mlext
// ends with -2 where the others end with 1. kvjoin takes no argument, yet is refused over
// ALL_ZMD.DAT.
const HeldCase held_cases[] = {
    {"mlenc", {"x"}, {{"x", content}}, "x", in_use, 1},
    {"mlext", {"x"}, {{"x", mlext_input(content)}}, "x", decompress_banner("mlext") + "error: can't open x\n", -2},
    {"endelta", {"x"}, {{"x", content}}, "x", in_use, 1},
    {"undelta", {"x"}, {{"x", content}}, "x", undelta_no_file + "x\n", 1},
    {"kvjoin",
     {},
     {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", "Lzs1aaa"}},
     "ALL_ZMD.DAT",
     "ALL_ZMD.DAT: cannot read: in use by another run\n",
     1},
    {"mljoin",
     {"arc"},
     {{"arc", table_archive({{"A", 0x20}}, 0x23, "abc")}, {"A", "xyz"}},
     "arc",
     "arc: cannot read: in use by another run\n",
     1},
};

class HeldInput : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldInput, IsRefusedAsInUseAndKeepsWritersOut) {
    const HeldCase& test_case = GetParam();
    TempDir dir;
    dir.put(test_case.before);
    const std::string path = utf8_name(dir.path() / test_case.input);
    std::error_code error;
    // The test itself plays the other run: `held` stays open while the program runs and while the
    // writer tries.
    File held = File::open_to_replace(path, error);
    ASSERT_FALSE(error) << error.message();
    const RunResult run = run_program(program_path(test_case.program), test_case.args, dir.path());
    EXPECT_EQ(run.out, test_case.out);
    EXPECT_EQ(run.status, test_case.status);
    EXPECT_EQ(run.err, "");
    // The program has ended by now, so the refusal comes from the test's own hold; the sharing
    // violation tells it from a missing file.
    HANDLE writer = ::CreateFileW(to_utf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
    // Let go first, so that the folder is compared with nothing held. The comparison covers names
    // too: a leftover copy would fail it.
    held = File();
    EXPECT_EQ(dir.tree(), test_case.before);
}

// The program names the test, and GoogleTest wants unique names, so a second case for one program
// would need another naming.
INSTANTIATE_TEST_SUITE_P(Windows, HeldInput, testing::ValuesIn(held_cases),
                         [](const testing::TestParamInfo<HeldCase>& held) { return held.param.program; });

}  // namespace
}  // namespace kit::test

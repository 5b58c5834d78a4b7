#include "tests/support/case.hpp"
#include "tests/support/links.hpp"
#include "tests/support/program_texts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace kit::test {
namespace {

const std::string usage = "usage: undelta INPUT [OUTPUT]\n";

const std::string ramp = bytes({0x10, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01});
const std::string ramp_decoded = bytes({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});

class Undelta : public testing::TestWithParam<ProgramCase> {};

TEST_P(Undelta, Runs) { check_case("undelta", GetParam()); }

const ProgramCase cases[] = {
    {.name = "no_argument_does_nothing", .before = {{"in", ramp}}, .after = {{"in", ramp}}},
    {.name = "sums_in_place",
     .args = {"in"},
     .before = {{"in", bytes({0x01, 0x01, 0x01, 0x01})}},
     .after = {{"in", bytes({0x01, 0x02, 0x03, 0x04})}}},
    {.name = "wraps_into_second_file_that_it_truncates",
     .args = {"in", "out"},
     .before = {{"in", bytes({0xFF, 0x01})}, {"out", "longer old content"}},
     .after = {{"in", bytes({0xFF, 0x01})}, {"out", bytes({0xFF, 0x00})}}},
    {.name = "one_byte_in_place", .args = {"in"}, .before = {{"in", "\x80"}}, .after = {{"in", "\x80"}}},
    {.name = "one_byte_copied",
     .args = {"in", "out"},
     .before = {{"in", "\x80"}},
     .after = {{"in", "\x80"}, {"out", "\x80"}}},
    {.name = "empty_in_place", .args = {"in"}, .before = {{"in", ""}}, .after = {{"in", ""}}},
    {.name = "empty_creates_second_file",
     .args = {"in", "out"},
     .before = {{"in", ""}},
     .after = {{"in", ""}, {"out", ""}}},
    {.name = "second_name_of_the_same_file_is_in_place",
     .args = {"in", "./in"},
     .before = {{"in", ramp}},
     .after = {{"in", ramp_decoded}}},
    {.name = "missing_input_creates_no_output",
     .args = {"./gone", "out"},
     .out = undelta_no_file + "./gone\n",
     .status = 1},
    {.name = "directory_input_creates_no_output",
     .args = {"dir", "out"},
     .before = {{"dir/", ""}},
     .out = undelta_no_file + "dir\n",
     .status = 1,
     .after = {{"dir/", ""}}},
    // What `undelta *.DLT` passes when three files match: B is neither the output nor touched.
    {.name = "three_names_are_a_usage_error",
     .args = {"A.DLT", "B.DLT", "C.DLT"},
     .before = {{"A.DLT", ramp}, {"B.DLT", "b"}, {"C.DLT", "c"}},
     .out = usage,
     .status = 2,
     .after = {{"A.DLT", ramp}, {"B.DLT", "b"}, {"C.DLT", "c"}}},
    {.name = "four_names_are_a_usage_error_even_when_missing",
     .args = {"in", "out", "x", "y"},
     .before = {{"in", ramp}},
     .out = usage,
     .status = 2,
     .after = {{"in", ramp}}},
    {.name = "output_that_cannot_be_created",
     .args = {"in", "no/out"},
     .before = {{"in", ramp}},
     .out = undelta_cannot_write + "no/out\n",
     .status = 1,
     .after = {{"in", ramp}}},
    // A full disk: only four bytes can be written.
    {.name = "failed_write_in_place_keeps_input",
     .args = {"in"},
     .before = {{"in", ramp}},
     .out = undelta_cannot_write + "in\n",
     .status = 1,
     .after = {{"in", ramp}},
     .options = {.file_size_limit = 4}},
    {.name = "failed_write_through_second_name_keeps_input",
     .args = {"in", "./in"},
     .before = {{"in", ramp}},
     .out = undelta_cannot_write + "./in\n",
     .status = 1,
     .after = {{"in", ramp}},
     .options = {.file_size_limit = 4}},
    // A file of the user's own under the output's name is replaced only by the complete result.
    {.name = "failed_write_keeps_an_existing_second_file",
     .args = {"in", "out"},
     .before = {{"in", ramp}, {"out", "the user's edited wave"}},
     .out = undelta_cannot_write + "out\n",
     .status = 1,
     .after = {{"in", ramp}, {"out", "the user's edited wave"}},
     .options = {.file_size_limit = 4}},
    {.name = "failed_write_to_second_file",
     .args = {"in", "out"},
     .before = {{"in", ramp}},
     .out = undelta_cannot_write + "out\n",
     .status = 1,
     .after = {{"in", ramp}},
     .options = {.file_size_limit = 4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Undelta, testing::ValuesIn(cases), case_name);

TEST(UndeltaProgram, KeepsThePermissionBitsInPlace) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no permission bits";
#endif
    TempDir dir;
    dir.put("in", ramp);
    const std::string in = (dir.path() / "in").string();
    ASSERT_EQ(::chmod(in.c_str(), 0640), 0);
    RunResult result = run_program(program_path("undelta"), {"in"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.tree(), (FileTree{{"in", ramp_decoded}}));
    struct stat info {};
    ASSERT_EQ(::stat(in.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A hard link is a second name of the input: the name given for the output gets the result.
TEST(UndeltaProgram, WritesTheResultUnderTheOutputNameOfALinkedFile) {
    TempDir dir;
    dir.put("in", ramp);
    std::filesystem::create_hard_link(dir.path() / "in", dir.path() / "out");
    RunResult result = run_program(program_path("undelta"), {"in", "out"}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.tree(), (FileTree{{"in", ramp}, {"out", ramp_decoded}}));
}

#ifndef _WIN32
// A pipe or a device gives bytes but is no file to replace: it is refused as an input that cannot be opened and
// stays what it was, in place or with an output named. The device is reached through a link in the test's folder,
// so that even a program that wrongly replaced its input would replace only the link.
TEST(UndeltaProgram, RefusesAnInputThatIsNotAPlainFile) {
    const std::vector<std::string> arg_lists[] = {{"special"}, {"special", "out"}};
    const auto make_pipe = [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
    const auto make_device = [](const std::filesystem::path& path) {
        std::filesystem::create_symlink("/dev/null", path);
    };
    for (const auto& make_special : {std::function(make_pipe), std::function(make_device)}) {
        for (const std::vector<std::string>& args : arg_lists) {
            TempDir dir;
            const std::filesystem::path special = dir.path() / "special";
            make_special(special);
            const auto kind = std::filesystem::symlink_status(special).type();
            RunResult result = run_program(program_path("undelta"), args, dir.path());
            EXPECT_EQ(result.out, undelta_no_file + "special\n");
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "");
            // Looked at apart: reading a pipe as a file of the tree would wait for a writer.
            EXPECT_EQ(std::filesystem::symlink_status(special).type(), kind);
            std::filesystem::remove(special);
            EXPECT_EQ(dir.tree(), FileTree{});
        }
    }
}
#endif

// In place, the name given gets the result as a plain file of its own; the file behind a symbolic link and the
// other names of a hard link keep the old content.
TEST(UndeltaProgram, ReplacesTheNameGivenOfALinkedInput) {
    for (const std::filesystem::file_type kind : link_kinds()) {
        TempDir dir;
        dir.put("file", ramp);
        make_link(kind, dir.path(), "file", "link");
        const std::filesystem::path link = dir.path() / "link";
        RunResult result = run_program(program_path("undelta"), {"link"}, dir.path());
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(std::filesystem::symlink_status(link).type(), std::filesystem::file_type::regular);
        EXPECT_EQ(dir.tree(), (FileTree{{"file", ramp}, {"link", ramp_decoded}}));
    }
}

}  // namespace
}  // namespace kit::test

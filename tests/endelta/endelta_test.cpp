/*
 * Runs endelta on file trees and compares its output, its exit status and the files it leaves. The
 * coding keeps the first byte and replaces each later one by its difference from the byte before,
 * modulo 256. The table covers this in place and into a second file, along with usage errors,
 * names that cannot be used and failed writes. The tests after it take undelta as the inverse and
 * look at the mode of a new file.
 */
#include "tests/support/case.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/version.hpp"

#include <gtest/gtest.h>

#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kit::test {
namespace {

// Ten bytes rising by one, so the coded form is the first byte and nine ones. Ten is also more
// than the four bytes that the failed-write cases allow.
const std::string ramp = bytes({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});
const std::string ramp_coded = bytes({0x10, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01});
const std::string usage = "usage: endelta IN [OUT]\n";

class Endelta : public testing::TestWithParam<ProgramCase> {};

TEST_P(Endelta, Runs) { check_case("endelta", GetParam()); }

// Coding a file prints nothing, so those cases give no output. In the wrapping case 05 00 FF
// becomes 05, then 00 - 05 = FB, then FF - 00 = FF. "./in" is the input under another name, so no
// second file may appear. Usage errors have status 2 and other failures 1, and neither changes a
// file that was there before.
const ProgramCase cases[] = {
    {.name = "codes_in_place", .args = {"in"}, .before = {{"in", ramp}}, .after = {{"in", ramp_coded}}},
    {.name = "wraps_into_a_second_file",
     .args = {"in", "out"},
     .before = {{"in", bytes({0x05, 0x00, 0xFF})}},
     .after = {{"in", bytes({0x05, 0x00, 0xFF})}, {"out", bytes({0x05, 0xFB, 0xFF})}}},
    {.name = "replaces_an_older_second_file",
     .args = {"in", "out"},
     .before = {{"in", ramp}, {"out", "an older and longer file"}},
     .after = {{"in", ramp}, {"out", ramp_coded}}},
    {.name = "second_name_of_the_input_is_in_place",
     .args = {"in", "./in"},
     .before = {{"in", ramp}},
     .after = {{"in", ramp_coded}}},
    {.name = "empty_file", .args = {"in", "out"}, .before = {{"in", ""}}, .after = {{"in", ""}, {"out", ""}}},
    {.name = "no_argument_is_a_usage_error", .before = {{"in", ramp}}, .out = usage, .status = 2,
     .after = {{"in", ramp}}},
    {.name = "three_names_are_a_usage_error",
     .args = {"in", "out", "more"},
     .before = {{"in", ramp}, {"out", "kept"}},
     .out = usage,
     .status = 2,
     .after = {{"in", ramp}, {"out", "kept"}}},
    {.name = "unknown_option_is_a_usage_error", .args = {"-x", "in"}, .before = {{"in", ramp}}, .out = usage,
     .status = 2, .after = {{"in", ramp}}},
    {.name = "missing_input",
     .args = {"gone", "out"},
     .out = "gone: cannot read: " + file_not_found_text() + "\n",
     .status = 1},
    {.name = "directory_input", .args = {"dir"}, .before = {{"dir/", ""}}, .out = "dir: not a plain file\n",
     .status = 1, .after = {{"dir/", ""}}},
    {.name = "directory_output",
     .args = {"in", "dir"},
     .before = {{"in", ramp}, {"dir/", ""}},
     .out = "dir: not a plain file\n",
     .status = 1,
     .after = {{"in", ramp}, {"dir/", ""}}},
    {.name = "output_in_a_missing_folder",
     .args = {"in", "no/out"},
     .before = {{"in", ramp}},
     .out = "no/out: cannot write: " + folder_not_found_text() + "\n",
     .status = 1,
     .after = {{"in", ramp}}},
    // A full disk: only four bytes can be written, and the input stays whole.
    {.name = "failed_write_in_place_keeps_the_input",
     .args = {"in"},
     .before = {{"in", ramp}},
     .out = "in: cannot write: File too large\n",
     .status = 1,
     .after = {{"in", ramp}},
     .options = {.file_size_limit = 4}},
    {.name = "failed_write_leaves_no_new_file",
     .args = {"in", "out"},
     .before = {{"in", ramp}},
     .out = "out: cannot write: File too large\n",
     .status = 1,
     .after = {{"in", ramp}},
     .options = {.file_size_limit = 4}},
    {.name = "version", .args = {"--version"}, .out = version_line()},
};

// The names that case_name gives must be unique here, or GoogleTest refuses to register them.
INSTANTIATE_TEST_SUITE_P(Cases, Endelta, testing::ValuesIn(cases), case_name);

// The inverse of undelta, both ways round, on every byte value and a file larger than one stretch.
TEST(EndeltaRoundTrip, UndeltaGivesTheFileBack) {
    std::string data;
    // Only the low byte is kept: i = 128 gives 3968 ^ 1 = 0xF81, stored as 0x81. The shifted term
    // changes every 128 bytes, so the data does not simply repeat every 256.
    for (int i = 0; i < 300000; ++i) data.push_back(static_cast<char>((i * 31) ^ (i >> 7)));
    TempDir dir;
    dir.put("in", data);
    // This run has to come first, while "in" still holds the data; the last two runs overwrite it
    // in place, decoding before they encode.
    ASSERT_EQ(run_program(program_path("endelta"), {"in", "coded"}, dir.path()).out, "");
    ASSERT_EQ(run_program(program_path("undelta"), {"coded", "decoded"}, dir.path()).out, "");
    ASSERT_EQ(run_program(program_path("undelta"), {"in"}, dir.path()).out, "");
    ASSERT_EQ(run_program(program_path("endelta"), {"in"}, dir.path()).out, "");
    EXPECT_EQ(read_bytes(dir.path() / "decoded"), data);
    EXPECT_EQ(read_bytes(dir.path() / "in"), data);
}

#ifndef _WIN32
// A new output is as any file the user makes: 0666 less the umask, however the result was written.
TEST(EndeltaOutput, GetsTheModeTheUmaskLeaves) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        TempDir dir;
        dir.put("in", ramp);
        // The umask belongs to the whole process and is inherited by the program started next. It
        // is restored before the first ASSERT after the run, which would leave the test on failure
        // with the mask still changed.
        const mode_t previous = ::umask(mask);
        const RunResult result = run_program(program_path("endelta"), {"in", "out"}, dir.path());
        ::umask(previous);
        ASSERT_EQ(result.status, 0) << result.out;
        struct stat info {};
        ASSERT_EQ(::stat((dir.path() / "out").c_str(), &info), 0);
        // The mask 022 leaves 0644 and 077 leaves 0600; & 0777 drops the file type bits from
        // st_mode.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
        EXPECT_EQ(read_bytes(dir.path() / "out"), ramp_coded);
    }
}
#endif

}  // namespace
}  // namespace kit::test

// The largest file that endelta codes and undelta decodes, 2 GiB less one byte: endelta never makes a file that
// undelta cannot read back, and both refuse a file one byte larger with nothing written, in place or into a
// second file. The files are sparse, so that they cost no disk; their first and last bytes show what was written
// over them.
#include "tests/support/big_file.hpp"
#include "tests/support/case.hpp"
#include "tests/support/program_texts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace kit::test {
namespace {

// The length of a file that still fits a signed 32-bit count.
constexpr std::uint64_t largest = 0x7FFFFFFF;
const std::string first = "\x03";
const std::string last = "\x05";

struct LargestCase {
    std::string program;
    std::string refused;  // what it prints for a file one byte larger than the largest
    std::vector<Run> result;  // the largest file, `first`, zeros and `last`, after the run in place
    friend void PrintTo(const LargestCase& test_case, std::ostream* stream) { *stream << test_case.program; }
};

const LargestCase largest_cases[] = {
    // Every sum from the first byte to the last.
    {"undelta", undelta_no_memory + "big\n", {{largest - 1, 3}, {1, 8}}},
    {"endelta",
     "big: 2 GiB or larger, which undelta cannot read back\n",
     {{1, 3}, {1, 0xFD}, {largest - 3, 0}, {1, 5}}},
};

class LargestInput : public testing::TestWithParam<LargestCase> {};

TEST_P(LargestInput, RefusesAFileOfTwoGibibytes) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"big", "out"}, {"big"}}) {
        TempDir dir;
        const std::filesystem::path big = dir.path() / "big";
        put_sparse(big, largest + 1, first, last);
        const RunResult result = run_program(program_path(GetParam().program), args, dir.path());
        EXPECT_EQ(result.out, GetParam().refused);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"big"});
        EXPECT_TRUE(holds_runs(big, {{1, 3}, {largest - 1, 0}, {1, 5}}));
    }
}

TEST_P(LargestInput, CodesTheLargestFileInPlace) {
    const BigRun run(largest + (256 << 20), largest);
    if (!run.unsupported().empty()) GTEST_SKIP() << run.unsupported();
    TempDir dir(run.scratch());
    const std::filesystem::path big = dir.path() / "big";
    put_sparse(big, largest, first, last);
    const RunResult result = run_program(program_path(GetParam().program), {"big"}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"big"});
    EXPECT_TRUE(holds_runs(big, GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(Programs, LargestInput, testing::ValuesIn(largest_cases),
                         [](const testing::TestParamInfo<LargestCase>& test_case) { return test_case.param.program; });

}  // namespace
}  // namespace kit::test

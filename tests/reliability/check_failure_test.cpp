// The encoders decode what they wrote back through the result's own descriptor before it may replace the input.
// A disk that gives back other bytes than were written, or a read that fails during that check, must leave the
// input as it was and nothing beside it.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit::test {
namespace {

const std::string content = sample_text(3000);
const std::string differs = "a: cannot compress: the result does not decode to the file\n";
const std::string unread = "a: cannot check the result: Input/output error\n";

// The result's first read back is its header, every later one its stream.
std::vector<ReliabilityCase> check_cases() {
    std::vector<ReliabilityCase> cases;
    for (const std::string program : {"mlenc", "drenc"}) {
        const auto refuses = [&](std::string name, std::vector<std::string> settings, std::string out) {
            cases.push_back({program,
                             {.name = std::move(name),
                              .args = {"a"},
                              .before = {{"a", content}},
                              .out = std::move(out),
                              .status = 1,
                              .after = {{"a", content}},
                              .options = {.environment = std::move(settings)}}});
        };
        refuses("header_read_back_corrupted", fault("read", ".kit-", "corrupt"), differs);
        refuses("stream_read_back_corrupted", fault("read", ".kit-", "corrupt", 1), differs);
        refuses("header_read_back_fails", fault("read", ".kit-"), unread);
        refuses("stream_read_back_fails", fault("read", ".kit-", "fail", 1), unread);
        refuses("stream_read_back_ends_early", fault("read", ".kit-", "eof", 1), unread);
    }
    return cases;
}

class CheckFailure : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(CheckFailure, LeavesTheInputAsItWas) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Encoders, CheckFailure, testing::ValuesIn(check_cases()), reliability_case_name);

// The seam itself: a corrupted read is seen only by the check, so the same run without it replaces the input.
TEST(CheckFailure, RunsCleanWithTheShimPreloadedAndNoFault) {
    for (const std::string program : {"mlenc", "drenc"}) {
        TempDir dir;
        dir.put("a", content);
        const RunResult run = run_program(program_path(program), {"a"}, dir.path(),
                                          {.environment = fault("read", "no-such-file", "corrupt")});
        EXPECT_EQ(run.status, 0) << program;
        const FileTree after = dir.tree();
        ASSERT_EQ(after.size(), 1u) << program;
        EXPECT_NE(after.at("a"), content) << program;
        EXPECT_EQ(run.out, "a: 3000 -> " + std::to_string(after.at("a").size()) + "\n") << program;
    }
}

}  // namespace
}  // namespace kit::test

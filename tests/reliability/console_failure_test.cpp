// A standard output on which every write fails (a full disk under a
// redirected report): the files come out as they would otherwise, and a run
// that would have succeeded says that its report was lost.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace kit::test {
namespace {

constexpr RunOptions lost_report = {.file_size_limit = std::nullopt, .failing_stdout = true};
// util's console_failed_status.
constexpr int report_lost = 1;

// 150 pieces list more than a stdio buffer holds, so that writes fail while the run goes on.
std::vector<ReliabilityCase> kvcut_cases() {
    std::string container;
    FileTree pieces;
    for (int i = 0; i < 150; ++i) {
        const std::string piece = "Lzs1" + std::to_string(i);
        char name[16];
        std::snprintf(name, sizeof name, "BGM%02d.ZMD", i);
        container += piece;
        pieces[name] = piece;
    }
    FileTree after = pieces;
    after["ALL_ZMD.DAT"] = container;
    return {
        {"kvcut",
         {.name = "pieces_all_written",
          .before = {{"ALL_ZMD.DAT", container}},
          .status = report_lost,
          .after = after,
          .options = lost_report}},
        {"kvcut", {.name = "missing_container", .status = report_lost, .options = lost_report}},
    };
}

const std::string archive = table_archive({{"a.bin", 32}}, 37, "hello");

const ReliabilityCase mlcut_cases[] = {
    {"mlcut",
     {.name = "members_written",
      .args = {"one.arc", "gone.arc"},
      .before = {{"one.arc", archive}},
      .status = report_lost,
      .after = {{"one.arc", archive}, {"a.bin", "hello"}},
      .options = lost_report}},
    // Nothing to report, nothing lost.
    {"mlcut", {.name = "no_archive", .options = lost_report}},
};

const std::string content = sample_text(300);

std::vector<ReliabilityCase> decompressor_cases() {
    std::vector<ReliabilityCase> cases;
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content) : drext_input(content);
        cases.push_back({program,
                         {.name = "input_replaced",
                          .args = {"a"},
                          .before = {{"a", input}},
                          .status = report_lost,
                          .after = {{"a", content}},
                          .options = lost_report}});
        // Their own failures keep their own statuses.
        cases.push_back({program, {.name = "no_file_name", .status = -1, .options = lost_report}});
        cases.push_back({program, {.name = "missing_input", .args = {"gone"}, .status = -2, .options = lost_report}});
        cases.push_back({program,
                         {.name = "write_failure_keeps_input",
                          .args = {"a"},
                          .before = {{"a", input}},
                          .status = -4,
                          .after = {{"a", input}},
                          .options = {.file_size_limit = 100, .failing_stdout = true}}});
    }
    const std::string unsigned_file = "lzs1" + drext_input(content).substr(4);
    cases.push_back({"drext",
                     {.name = "unsigned_file_kept",
                      .args = {"a"},
                      .before = {{"a", unsigned_file}},
                      .status = report_lost,
                      .after = {{"a", unsigned_file}},
                      .options = lost_report}});
    return cases;
}

const ReliabilityCase undelta_cases[] = {
    // undelta reports nothing when it succeeds, so nothing is lost.
    {"undelta",
     {.name = "decoded",
      .args = {"in"},
      .before = {{"in", bytes({0x01, 0x01})}},
      .after = {{"in", bytes({0x01, 0x02})}},
      .options = lost_report}},
    {"undelta", {.name = "missing_input", .args = {"gone"}, .status = 1, .options = lost_report}},
};

class ConsoleFailure : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(ConsoleFailure, IsReportedByTheStatus) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Kvcut, ConsoleFailure, testing::ValuesIn(kvcut_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Mlcut, ConsoleFailure, testing::ValuesIn(mlcut_cases), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Decompressors, ConsoleFailure, testing::ValuesIn(decompressor_cases()),
                         reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Undelta, ConsoleFailure, testing::ValuesIn(undelta_cases), reliability_case_name);

}  // namespace
}  // namespace kit::test

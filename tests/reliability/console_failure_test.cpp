// A standard output on which every write fails: a report redirected to a full
// disk, or piped to a reader that has gone. A run that would have succeeded
// says that its report was lost; the in-place decompressors then keep their
// input, the others write their files as they would otherwise.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace kit::test {
namespace {

// util's console_failed_status.
constexpr int report_lost = 1;

// 150 pieces list more than a stdio buffer holds, so that writes fail while the run goes on.
void add_kvcut_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    std::string container;
    FileTree after;
    for (int i = 0; i < 150; ++i) {
        const std::string piece = "Lzs1" + std::to_string(i);
        char name[16];
        std::snprintf(name, sizeof name, "BGM%02d.ZMD", i);
        container += piece;
        after[name] = piece;
    }
    after["ALL_ZMD.DAT"] = container;
    cases.push_back({"kvcut",
                     {.name = "pieces_all_written",
                      .before = {{"ALL_ZMD.DAT", container}},
                      .status = report_lost,
                      .after = after,
                      .options = lost}});
    cases.push_back({"kvcut", {.name = "missing_container", .status = report_lost, .options = lost}});
}

void add_mlcut_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    const std::string archive = table_archive({{"a.bin", 32}}, 37, "hello");
    cases.push_back({"mlcut",
                     {.name = "members_written",
                      .args = {"one.arc", "gone.arc"},
                      .before = {{"one.arc", archive}},
                      .status = report_lost,
                      .after = {{"one.arc", archive}, {"a.bin", "hello"}},
                      .options = lost}});
    // Nothing to report, nothing lost.
    cases.push_back({"mlcut", {.name = "no_archive", .options = lost}});
}

void add_decompressor_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    const std::string content = sample_text(300);
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content) : drext_input(content);
        // A failed status means the input is as it was: a natural retry must not decode a result again.
        cases.push_back({program,
                         {.name = "input_kept",
                          .args = {"a"},
                          .before = {{"a", input}},
                          .status = report_lost,
                          .after = {{"a", input}},
                          .options = lost}});
        // Their own failures keep their own statuses.
        cases.push_back({program, {.name = "no_file_name", .status = -1, .options = lost}});
        cases.push_back({program, {.name = "missing_input", .args = {"gone"}, .status = -2, .options = lost}});
        RunOptions full_disk_too = lost;
        full_disk_too.file_size_limit = 100;
        cases.push_back({program,
                         {.name = "write_failure_keeps_input",
                          .args = {"a"},
                          .before = {{"a", input}},
                          .status = -4,
                          .after = {{"a", input}},
                          .options = full_disk_too}});
    }
    const std::string unsigned_file = "lzs1" + drext_input(content).substr(4);
    cases.push_back({"drext",
                     {.name = "unsigned_file_kept",
                      .args = {"a"},
                      .before = {{"a", unsigned_file}},
                      .status = report_lost,
                      .after = {{"a", unsigned_file}},
                      .options = lost}});
}

void add_undelta_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    // undelta reports nothing when it succeeds, so nothing is lost.
    cases.push_back({"undelta",
                     {.name = "decoded",
                      .args = {"in"},
                      .before = {{"in", bytes({0x01, 0x01})}},
                      .after = {{"in", bytes({0x01, 0x02})}},
                      .options = lost}});
    cases.push_back({"undelta", {.name = "missing_input", .args = {"gone"}, .status = 1, .options = lost}});
}

std::vector<ReliabilityCase> cases(StdoutFault fault) {
    const RunOptions lost = {.file_size_limit = std::nullopt, .stdout_fault = fault};
    std::vector<ReliabilityCase> all;
    add_kvcut_cases(all, lost);
    add_mlcut_cases(all, lost);
    add_decompressor_cases(all, lost);
    add_undelta_cases(all, lost);
    return all;
}

class ConsoleFailure : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(ConsoleFailure, IsReportedByTheStatus) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(FullDisk, ConsoleFailure, testing::ValuesIn(cases(StdoutFault::full_device)),
                         reliability_case_name);
// Not a signal that ends the run halfway: the reader's going fails the writes as a full disk does.
INSTANTIATE_TEST_SUITE_P(ReaderGone, ConsoleFailure, testing::ValuesIn(cases(StdoutFault::broken_pipe)),
                         reliability_case_name);

}  // namespace
}  // namespace kit::test

// A standard output on which every write fails: a report redirected to a full
// disk, or piped to a reader that has gone. A run that would have succeeded
// says that its report was lost; a program that replaces files then keeps
// them as they were, the others write their files as they would otherwise,
// and a program that prints nothing on success succeeds. Every program of the
// kit meets every such fault. A program that replaces two files in turn meets
// a console that fails between the two, through the preloaded shim.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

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
    // Many names: once the report fails no later file is replaced, and nothing is left beside them.
    for (const std::string program : {"mlext", "drext", "mlenc", "drenc"}) {
        const std::string input = program == "mlext"   ? mlext_input(content)
                                  : program == "drext" ? drext_input(content)
                                                       : content;
        const FileTree files = {{"a", input}, {"b", input}, {"c", input}};
        cases.push_back({program,
                         {.name = "many_names_all_kept",
                          .args = {"a", "b", "c"},
                          .before = files,
                          .status = report_lost,
                          .after = files,
                          .options = lost}});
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
    cases.push_back({"undelta", {.name = "missing_input", .args = {"gone"}, .status = 1, .options = lost}});
}

// Each program's good run: its report is lost.
void add_table_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    for (const KitProgram& program : kit_programs()) {
        cases.push_back({program.name, run_ending(program, "good_run", lost, when_report_lost(program))});
    }
}

// A new file that the run would make: one whose report is lost is not made, so that its failed status stands for
// nothing done; a program that prints nothing makes it.
void add_new_target_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    const FileTree pieces = {{"BGM00.ZMD", drext_input("aaaa", Coding::literals)},
                             {"BGM01.ZMD", drext_input("bbbbbb", Coding::literals)}};
    cases.push_back({"kvjoin", {.name = "new_container_not_made", .args = {"--new"}, .before = pieces,
                                .status = report_lost, .after = pieces, .options = lost}});
    cases.push_back({"mljoin",
                     {.name = "new_archive_not_made",
                      .args = {"--new", "new.arc", "a.bin"},
                      .before = {{"a.bin", "HELLO!"}},
                      .status = report_lost,
                      .after = {{"a.bin", "HELLO!"}},
                      .options = lost}});
    cases.push_back({"endelta",
                     {.name = "second_file_made",
                      .args = {"in", "out"},
                      .before = {{"in", bytes({0x10, 0x11})}},
                      .after = {{"in", bytes({0x10, 0x11})}, {"out", bytes({0x10, 0x01})}},
                      .options = lost}});
}

// The newer programs' own failures keep their statuses: a file that cannot be read, a usage error. kitinfo's lost
// report wins over a stream that is not clean and over a file it cannot read.
void add_newer_failure_cases(std::vector<ReliabilityCase>& cases, const RunOptions& lost) {
    for (const std::string program : {"mlenc", "drenc", "endelta"}) {
        cases.push_back({program, {.name = "missing_input", .args = {"gone"}, .status = 1, .options = lost}});
    }
    for (const std::string program : {"mlenc", "drenc", "mljoin", "endelta"}) {
        cases.push_back({program, {.name = "usage_error", .status = 2, .options = lost}});
    }
    cases.push_back({"kvjoin", {.name = "no_container", .status = 1, .options = lost}});
    cases.push_back({"kvjoin", {.name = "no_pieces", .args = {"--new"}, .status = 1, .options = lost}});
    cases.push_back({"mljoin", {.name = "missing_archive", .args = {"gone.arc"}, .status = 1, .options = lost}});
    const std::string broken = "Lzs1" + bytes({0, 0, 0, 0x20, 0xFF});
    cases.push_back({"kitinfo",
                     {.name = "broken_stream",
                      .args = {"t"},
                      .before = {{"t", broken}},
                      .status = 3,
                      .after = {{"t", broken}},
                      .options = lost}});
    cases.push_back({"kitinfo", {.name = "missing_file", .args = {"gone"}, .status = 3, .options = lost}});
}

// Every case under every fault, the fault's name first.
std::vector<ReliabilityCase> cases() {
    std::vector<ReliabilityCase> all;
    for (const StdoutFault fault : console_faults) {
        const RunOptions lost = {.file_size_limit = std::nullopt, .stdout_fault = fault};
        std::vector<ReliabilityCase> of_fault;
        add_table_cases(of_fault, lost);
        add_new_target_cases(of_fault, lost);
        add_newer_failure_cases(of_fault, lost);
        add_kvcut_cases(of_fault, lost);
        add_mlcut_cases(of_fault, lost);
        add_decompressor_cases(of_fault, lost);
        add_undelta_cases(of_fault, lost);
        for (ReliabilityCase& test_case : of_fault) test_case.run.name = fault_name(fault) + "_" + test_case.run.name;
        all.insert(all.end(), of_fault.begin(), of_fault.end());
    }
    return all;
}

class ConsoleFailure : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(ConsoleFailure, IsReportedByTheStatus) { check_case(GetParam().program, GetParam().run); }

// A reader's going is not a signal that ends the run halfway: it fails the writes as a full disk does.
INSTANTIATE_TEST_SUITE_P(Reliability, ConsoleFailure, testing::ValuesIn(cases()), reliability_case_name);

#ifdef KIT_FAULT_SHIM
// The console full once the first of two replacements is made, its report out before it: with the second made too
// there is nothing left to report and the run succeeds; with the second failing too, the line that says so is
// lost, the run fails, and it leaves what a kill between the two leaves, which the next run finishes.
std::vector<ReliabilityCase> between_replacements_cases() {
    std::vector<ReliabilityCase> cases;
    for (const KitProgram& program : kit_programs()) {
        if (program.between_replacements.empty()) continue;
        const auto console_full = [&](std::vector<std::string> settings) {
            settings.push_back("KIT_CONSOLE_FULL_CALL=rename");
            settings.push_back("KIT_CONSOLE_FULL_FILE=" + program.temporary);
            return settings;
        };
        cases.push_back({program.name,
                         run_ending(program, "full_after_the_first_replacement",
                                    {.environment = console_full({"LD_PRELOAD=" KIT_FAULT_SHIM,
                                                                  "ASAN_OPTIONS=verify_asan_link_order=0"})},
                                    {program.out, 0, program.after})});
        cases.push_back({program.name, run_ending(program, "full_after_the_first_replacement_and_the_second_failing",
                                                  {.environment = console_full(
                                                       fault("rename", program.temporary, "fail", 1))},
                                                  {program.out, program.report_lost_status,
                                                   program.between_replacements})});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BetweenReplacements, ConsoleFailure, testing::ValuesIn(between_replacements_cases()),
                         reliability_case_name);
#endif

}  // namespace
}  // namespace kit::test

// Every program started without standard output (`prog >&-`, a service that closes it): the first file it
// opened used to take descriptor 1 and the report went into that file. Each now gives exactly the outcome of a
// report that cannot be written: a file to be replaced stays as it was, kvcut and mlcut still write their pieces
// and members, and a program that prints nothing on success succeeds. Standard output is empty by construction,
// so each row is its run and every file it leaves.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

// util's console_failed_status, and kitinfo's own status for a lost report, which wins over its others.
constexpr int report_lost = 1;
constexpr int kitinfo_report_lost = 3;

const std::string hello = "hello hello hello hello\n";
const std::string content = sample_text(300);

// A container of two pieces behind a prefix, and the pieces kvcut cuts it into.
const std::string piece_a = "Lzs1aaaa";
const std::string piece_b = "Lzs1bb";
const std::string container = "HEAD" + piece_a + piece_b;

const std::string archive = table_archive({{"a.bin", 32}}, 37, "hello");

// A signed stream that states one byte more than its stream gives: truncated.
std::string truncated_stream() {
    std::string stream = drext_input(content);
    stream[7] = static_cast<char>(stream[7] + 1);
    return stream;
}

ReliabilityCase row(std::string program, std::string name, std::vector<std::string> args, FileTree before,
                    int status, FileTree after) {
    return {std::move(program),
            {.name = std::move(name),
             .args = std::move(args),
             .before = std::move(before),
             .status = status,
             .after = std::move(after)}};
}

// kitinfo, which writes no file: its report lost, on a file it finds clean and on one it does not.
std::vector<ReliabilityCase> kitinfo_rows() {
    return {
        row("kitinfo", "clean_stream", {"a"}, {{"a", drext_input(content)}}, kitinfo_report_lost,
            {{"a", drext_input(content)}}),
        row("kitinfo", "truncated_stream", {"a"}, {{"a", truncated_stream()}}, kitinfo_report_lost,
            {{"a", truncated_stream()}}),
    };
}

// Each program's rows, as they run with standard output closed.
std::vector<ReliabilityCase> rows() {
    const FileTree cut = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece_a}, {"BGM01.ZMD", piece_b}};
    const FileTree pieces = without(cut, "ALL_ZMD.DAT");
    const FileTree edited_pieces = with(cut, "BGM01.ZMD", "Lzs1edited");
    const FileTree members = {{"arc", archive}, {"a.bin", "edited"}};
    const FileTree new_members = {{"a.bin", "one"}, {"b.bin", "two"}};
    std::vector<ReliabilityCase> all = {
        row("kvcut", "pieces_written", {}, {{"ALL_ZMD.DAT", container}}, report_lost, cut),
        row("mlcut", "members_written", {"arc"}, {{"arc", archive}}, report_lost,
            {{"arc", archive}, {"a.bin", "hello"}}),
        row("mlext", "input_kept", {"a"}, {{"a", mlext_input(content)}}, report_lost, {{"a", mlext_input(content)}}),
        row("drext", "input_kept", {"a"}, {{"a", drext_input(content)}}, report_lost, {{"a", drext_input(content)}}),
        row("mlenc", "input_kept", {"x"}, {{"x", hello}}, report_lost, {{"x", hello}}),
        row("drenc", "input_kept", {"x"}, {{"x", hello}}, report_lost, {{"x", hello}}),
        row("kvjoin", "existing_container_kept", {}, edited_pieces, report_lost, edited_pieces),
        row("kvjoin", "no_new_container", {}, pieces, report_lost, pieces),
        row("mljoin", "existing_archive_kept", {"arc"}, members, report_lost, members),
        row("mljoin", "no_new_archive", {"--new", "new.arc", "a.bin", "b.bin"}, new_members, report_lost,
            new_members),
        // Nothing to print on success, so nothing is lost.
        row("undelta", "decoded_in_place", {"in"}, {{"in", bytes({0x61, 0x01})}}, 0, {{"in", "ab"}}),
        row("undelta", "decoded_to_a_new_file", {"in", "out"}, {{"in", bytes({0x61, 0x01})}}, 0,
            {{"in", bytes({0x61, 0x01})}, {"out", "ab"}}),
        row("endelta", "coded_in_place", {"e"}, {{"e", "ab"}}, 0, {{"e", bytes({0x61, 0x01})}}),
        row("endelta", "coded_to_a_new_file", {"e", "out"}, {{"e", "ab"}}, 0,
            {{"e", "ab"}, {"out", bytes({0x61, 0x01})}}),
    };
    for (ReliabilityCase& kitinfo : kitinfo_rows()) all.push_back(std::move(kitinfo));
    return all;
}

std::vector<ReliabilityCase> with_options(std::vector<ReliabilityCase> cases, const RunOptions& options) {
    for (ReliabilityCase& test_case : cases) test_case.run.options = options;
    return cases;
}

class LostReport : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(LostReport, GivesItsOutcome) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(StdoutClosed, LostReport,
                         testing::ValuesIn(with_options(rows(), {.stdout_fault = StdoutFault::closed})),
                         reliability_case_name);
// All three closed: each is opened under its own number, and none is left for a file of the run to take.
INSTANTIATE_TEST_SUITE_P(AllStandardClosed, LostReport,
                         testing::ValuesIn(with_options(rows(), {.stdout_fault = StdoutFault::closed,
                                                                 .input_and_error_closed = true})),
                         reliability_case_name);
// kitinfo's lost report on the other failing consoles.
INSTANTIATE_TEST_SUITE_P(KitinfoFullDisk, LostReport,
                         testing::ValuesIn(with_options(kitinfo_rows(), {.stdout_fault = StdoutFault::full_device})),
                         reliability_case_name);
INSTANTIATE_TEST_SUITE_P(KitinfoReaderGone, LostReport,
                         testing::ValuesIn(with_options(kitinfo_rows(), {.stdout_fault = StdoutFault::broken_pipe})),
                         reliability_case_name);

}  // namespace
}  // namespace kit::test

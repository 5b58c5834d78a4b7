// A full disk under every program: writes fail with EFBIG once a file
// reaches the limit. An input is replaced only by its complete result, and a
// failed output is reported.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

// Longer than the decoder's output between writes, so that a write fails after one has gone out. A large one
// is written on a thread of its own meanwhile, and made of literals only: it takes no time to make.
std::vector<ReliabilityCase> decompressor_cases(std::size_t length) {
    std::vector<ReliabilityCase> cases;
    const std::string content = sample_text(length);
    const auto size = static_cast<std::uint32_t>(content.size());
    const bool large = length > (1 << 20);
    const std::string prefix = large ? "large_" : "";
    const Coding coding = large ? Coding::literals : Coding::encoded;
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content, coding) : drext_input(content, coding);
        const std::size_t compressed = input.size() - (program == "mlext" ? 4 : 8);
        const std::string report = decompress_report(program, "a.bin", compressed, size);
        const std::string failed = report + "error: can't write tempfile\n";
        cases.push_back({program,
                         {.name = prefix + "result_fits_exactly",
                          .args = {"a.bin"},
                          .before = {{"a.bin", input}},
                          .out = report + complete,
                          .after = {{"a.bin", content}},
                          .options = {.file_size_limit = size}}});
        cases.push_back({program,
                         {.name = prefix + "one_byte_short_keeps_input",
                          .args = {"a.bin"},
                          .before = {{"a.bin", input}},
                          .out = failed,
                          .status = -4,
                          .after = {{"a.bin", input}},
                          .options = {.file_size_limit = size - 1}}});
        cases.push_back({program,
                         {.name = prefix + "later_write_fails_keeps_input",
                          .args = {"a.bin"},
                          .before = {{"a.bin", input}, {"@@TMP@@.DAT", "left from a failed run"}},
                          .out = failed,
                          .status = -4,
                          .after = {{"a.bin", input}},
                          .options = {.file_size_limit = size / 2 + 1000}}});
    }
    return cases;
}

// Two pieces of 24 and 64 bytes after four bytes that belong to none.
const std::string piece0 = "Lzs1" + std::string(20, 'a');
const std::string piece1 = "Lzs1" + std::string(60, 'b');
const std::string container = "head" + piece0 + piece1;

const ReliabilityCase kvcut_cases[] = {
    {"kvcut",
     {.name = "pieces_fit_exactly",
      .before = {{"ALL_ZMD.DAT", container}},
      .out = kvcut_header + kvcut_line(24, 4, "BGM00.ZMD") + kvcut_line(64, 28, "BGM01.ZMD") + kvcut_rule,
      .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
      .options = {.file_size_limit = 64}}},
    // The piece that failed keeps what reached it; the one before it is whole.
    {"kvcut",
     {.name = "second_piece_fails",
      .before = {{"ALL_ZMD.DAT", container}},
      .out = kvcut_header + kvcut_line(24, 4, "BGM00.ZMD") + kvcut_line(64, 28, "BGM01.ZMD") +
             "catch unable to write to stream\n",
      .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1.substr(0, 40)}},
      .options = {.file_size_limit = 40}}},
};

// The second member of the first archive fails; the batch goes on with the next archive.
const std::string first_archive = table_archive({{"a.bin", 48}, {"b.bin", 58}}, 118, sample_text(70));
const std::string second_archive = table_archive({{"c.bin", 32}}, 37, "hello");

const ReliabilityCase mlcut_cases[] = {
    {"mlcut",
     {.name = "second_member_fails_next_archive_goes_on",
      .args = {"one.arc", "two.arc"},
      .before = {{"one.arc", first_archive}, {"two.arc", second_archive}},
      .out = mlcut_member(0, 48, 58, "a.bin") + mlcut_member(1, 58, 118, "b.bin") +
             "catch unable to write to stream\n" + mlcut_member(0, 32, 37, "c.bin"),
      .after = {{"one.arc", first_archive},
                {"two.arc", second_archive},
                {"a.bin", first_archive.substr(48, 10)},
                {"b.bin", first_archive.substr(58, 40)},
                {"c.bin", "hello"}},
      .options = {.file_size_limit = 40}}},
    {"mlcut",
     {.name = "members_fit_exactly",
      .args = {"one.arc"},
      .before = {{"one.arc", first_archive}},
      .out = mlcut_member(0, 48, 58, "a.bin") + mlcut_member(1, 58, 118, "b.bin"),
      .after = {{"one.arc", first_archive},
                {"a.bin", first_archive.substr(48, 10)},
                {"b.bin", first_archive.substr(58, 60)}},
      .options = {.file_size_limit = 60}}},
};

const std::string delta = bytes({0x10, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01});
const std::string summed = bytes({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});

const ReliabilityCase undelta_cases[] = {
    {"undelta",
     {.name = "in_place_fits_exactly",
      .args = {"in"},
      .before = {{"in", delta}},
      .after = {{"in", summed}},
      .options = {.file_size_limit = 10}}},
    // The result is written beside the input first; a file of the user's own by the name it would take stays.
    {"undelta",
     {.name = "in_place_one_byte_short_keeps_input_and_neighbour",
      .args = {"in"},
      .before = {{"in", delta}, {"in.tmp", "the user's own"}},
      .out = undelta_cannot_write + "in\n",
      .status = 1,
      .after = {{"in", delta}, {"in.tmp", "the user's own"}},
      .options = {.file_size_limit = 9}}},
    {"undelta",
     {.name = "second_file_fits_exactly",
      .args = {"in", "out"},
      .before = {{"in", delta}},
      .after = {{"in", delta}, {"out", summed}},
      .options = {.file_size_limit = 10}}},
    {"undelta",
     {.name = "second_file_one_byte_short_is_reported",
      .args = {"in", "out"},
      .before = {{"in", delta}},
      .out = undelta_cannot_write + "out\n",
      .status = 1,
      .after = {{"in", delta}},
      .options = {.file_size_limit = 9}}},
};

// Each program's good run with its largest result just fitting, and one byte short of fitting. A program that
// writes nothing is not stopped by a limit of 0.
std::vector<ReliabilityCase> table_cases() {
    std::vector<ReliabilityCase> cases;
    for (const KitProgram& program : kit_programs()) {
        const std::uint64_t largest = largest_result(program);
        cases.push_back({program.name, good_run(program, "largest_result_fits_exactly", {.file_size_limit = largest})});
        if (!program.write_fails) continue;
        cases.push_back({program.name, run_ending(program, "largest_result_one_byte_short",
                                                  {.file_size_limit = largest - 1}, *program.write_fails)});
    }
    return cases;
}

// A new file one byte short of fitting: what the newer programs made of it is not left under its name.
const FileTree two_pieces = {{"BGM00.ZMD", drext_input("aaaa", Coding::literals)},
                             {"BGM01.ZMD", drext_input("bbbbbb", Coding::literals)}};

const ReliabilityCase new_target_cases[] = {
    {"kvjoin",
     {.name = "new_container_one_byte_short",
      .args = {"--new"},
      .before = two_pieces,
      .out = kvcut_header + kvcut_line(13, 0, "BGM00.ZMD") + kvcut_line(15, 13, "BGM01.ZMD") + kvcut_rule +
             "ALL_ZMD.DAT: cannot write: File too large\n",
      .status = 1,
      .after = two_pieces,
      .options = {.file_size_limit = 27}}},
    {"mljoin",
     {.name = "new_archive_one_byte_short",
      .args = {"--new", "new.arc", "a.bin"},
      .before = {{"a.bin", "HELLO!"}},
      .out = mlcut_member(0, 32, 38, "a.bin") + "new.arc: cannot write: File too large\n",
      .status = 1,
      .after = {{"a.bin", "HELLO!"}},
      .options = {.file_size_limit = 37}}},
    {"endelta",
     {.name = "second_file_one_byte_short",
      .args = {"in", "out"},
      .before = {{"in", summed}},
      .out = "out: cannot write: File too large\n",
      .status = 1,
      .after = {{"in", summed}},
      .options = {.file_size_limit = 9}}},
};

class WriteFailure : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(WriteFailure, LosesNoData) { check_case(GetParam().program, GetParam().run); }

// Made here rather than with the other cases, which every test of the program makes.
TEST(WriteFailure, LargeOutputWrittenMeanwhileLosesNoData) {
    for (const ReliabilityCase& large : decompressor_cases(std::size_t{9} << 20)) {
        SCOPED_TRACE(large.run.name);
        check_case(large.program, large.run);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WriteFailure, testing::ValuesIn(table_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Kvcut, WriteFailure, testing::ValuesIn(kvcut_cases), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Mlcut, WriteFailure, testing::ValuesIn(mlcut_cases), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Decompressors, WriteFailure, testing::ValuesIn(decompressor_cases(300000)),
                         reliability_case_name);
INSTANTIATE_TEST_SUITE_P(NewTargets, WriteFailure, testing::ValuesIn(new_target_cases), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Undelta, WriteFailure, testing::ValuesIn(undelta_cases), reliability_case_name);

}  // namespace
}  // namespace kit::test

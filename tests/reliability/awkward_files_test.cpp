// What batches meet: inputs that are directories (every program's), files
// replaced that are links (every program's that replaces one), outputs whose names a
// directory holds, names with spaces and UTF-8, and the temporary file of
// the decompressors left from an earlier run or used as a name.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/links.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kit::test {
namespace {

// Runs the programs on directories, links and unusual names, and compares what they print, how
// they exit and which files they leave with what each case states. The cases are tables or come
// from functions that build them per program, and each pairs a program's name with a run. In their
// file trees a name that ends in a slash is a directory, with empty content. AwkwardFiles passes a
// case to check_case, while ReplacedLink lays out its folder itself, as a link has to be set up
// there before the run.
const std::string spaced_utf8 = "m\xC3\xBAsica de fondo \xE2\x99\xAA.bin";
// The literal is split because a hex escape takes in the hex digits that follow: unsplit, the a
// after \xAD would belong to the escape. The final slash lets the string serve both as a prefix of
// names and as the directory's own entry.
const std::string utf8_folder = "d\xC3\xAD" "a 2/";

// The lengths give the numbers in the listing below: 4 + 20 = 24 bytes at offset 0, then 4 + 10 =
// 14 bytes at offset 24.
const std::string piece0 = "Lzs1" + std::string(20, 'a');
const std::string piece1 = "Lzs1" + std::string(10, 'b');
const std::string container = piece0 + piece1;

// The container's name is fixed, so these runs have no arguments. In the second case the failure
// comes at the second piece: its line is already listed, and BGM00.ZMD, written before it, stays.
const ReliabilityCase kvcut_cases[] = {
    {"kvcut",
     {.name = "container_is_a_directory",
      .before = {{"ALL_ZMD.DAT/", ""}},
      .out = "catch ALL_ZMD.DAT: " + folder_read_text() + "\n",
      .after = {{"ALL_ZMD.DAT/", ""}}}},
    {"kvcut",
     {.name = "piece_name_is_a_directory",
      .before = {{"ALL_ZMD.DAT", container}, {"BGM01.ZMD/", ""}},
      .out = kvcut_header + kvcut_line(24, 0, "BGM00.ZMD") + kvcut_line(14, 24, "BGM01.ZMD") +
             "catch Cannot open or create file 'BGM01.ZMD'\n",
      .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD/", ""}}}},
};

// Eleven bytes: a member's name holds twelve at most.
const std::string member_name = "canci\xC3\xB3n 1";
const std::string members = table_archive({{member_name, 32}}, 37, "hello");
// Two members of one byte each: a.bin is the x at 48 and sub the y at 49, with the end at 50. The
// first can be written, the second meets a directory of its name.
const std::string into_directory = table_archive({{"a.bin", 48}, {"sub", 49}}, 50, "xy");

// An archive that cannot be read costs a catch line and the run goes on, so one.arc is still cut
// after dir. A member that cannot be created leaves those before it in place, as a.bin shows.
const ReliabilityCase mlcut_cases[] = {
    {"mlcut",
     {.name = "names_with_spaces_and_utf8",
      .args = {"\xC3\xA1lbum 1.arc"},
      .before = {{"\xC3\xA1lbum 1.arc", members}},
      .out = mlcut_member(0, 32, 37, member_name),
      .after = {{"\xC3\xA1lbum 1.arc", members}, {member_name, "hello"}}}},
    {"mlcut",
     {.name = "archive_that_is_a_directory_is_skipped",
      .args = {"dir", "one.arc"},
      .before = {{"dir/", ""}, {"one.arc", members}},
      .out = "catch dir: " + folder_read_text() + "\n" + mlcut_member(0, 32, 37, member_name),
      .after = {{"dir/", ""}, {"one.arc", members}, {member_name, "hello"}}}},
    {"mlcut",
     {.name = "member_name_that_is_a_directory",
      .args = {"one.arc"},
      .before = {{"one.arc", into_directory}, {"sub/", ""}},
      .out = mlcut_member(0, 48, 49, "a.bin") + mlcut_member(1, 49, 50, "sub") +
             "catch Cannot open or create file 'sub'\n",
      .after = {{"one.arc", into_directory}, {"a.bin", "x"}, {"sub/", ""}}}},
};

const std::string content = sample_text(500);

std::vector<ReliabilityCase> decompressor_cases() {
    std::vector<ReliabilityCase> cases;
    // The loop variable is a std::string, not auto, so that the comparisons with "mlext" below
    // compare text and not pointers.
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content) : drext_input(content);
        // The report counts the compressed bytes without the header, which is 4 bytes in mlext's
        // input and 8 in drext's.
        const std::size_t header = program == "mlext" ? 4 : 8;
        auto report = [&](const std::string& name) {
            return decompress_report(program, name, input.size() - header, static_cast<std::uint32_t>(content.size()));
        };
        const std::string banner = decompress_banner(program);
        const std::string leftover = "left from a failed run";
        // A file of another folder that bears the temporary file's name is no temporary file.
        cases.push_back({program,
                         {.name = "input_in_a_folder_named_like_the_temp_file",
                          .args = {"sub/@@TMP@@.DAT"},
                          .before = {{"sub/@@TMP@@.DAT", input}},
                          .out = report("sub/@@TMP@@.DAT") + complete,
                          .after = {{"sub/", ""}, {"sub/@@TMP@@.DAT", content}}}});
        // The program stops when it comes to make the temporary file, so the expected text is a
        // full report cut off just before the last "original" in it, with the error line in place
        // of the rest. The input must come through unchanged.
        cases.push_back({program,
                         {.name = "input_that_is_the_temp_file",
                          .args = {"@@TMP@@.DAT"},
                          .before = {{"@@TMP@@.DAT", input}},
                          .out = report("@@TMP@@.DAT").substr(0, report("@@TMP@@.DAT").rfind("original")) +
                                 "error: can't open tempfile\n",
                          .status = -3,
                          .after = {{"@@TMP@@.DAT", input}}}});
        // The temporary file is made only once the input is known to be a stream: until then a leftover stays.
        cases.push_back({program,
                         {.name = "missing_input_leaves_leftover_temp_file",
                          .args = {"gone"},
                          .before = {{"@@TMP@@.DAT", leftover}},
                          .out = banner + "error: can't open gone\n",
                          .status = -2,
                          .after = {{"@@TMP@@.DAT", leftover}}}});
        // Three bytes are fewer than either header has, 4 or 8. The file does open, so its
        // filename line is printed before the error; the missing input above gets no such line.
        cases.push_back({program,
                         {.name = "short_input_leaves_leftover_temp_file",
                          .args = {"a"},
                          .before = {{"a", "abc"}, {"@@TMP@@.DAT", leftover}},
                          .out = banner + "filename: a\nerror: a is too short for its header\n",
                          .status = -6,
                          .after = {{"a", "abc"}, {"@@TMP@@.DAT", leftover}}}});
        cases.push_back({program,
                         {.name = "input_that_is_a_directory",
                          .args = {"dir"},
                          .before = {{"dir/", ""}, {"@@TMP@@.DAT", leftover}},
                          .out = banner + "error: can't open dir\n",
                          .status = -2,
                          .after = {{"dir/", ""}, {"@@TMP@@.DAT", leftover}}}});
        cases.push_back({program,
                         {.name = "name_with_spaces_and_utf8_in_a_folder",
                          .args = {utf8_folder + spaced_utf8},
                          .before = {{utf8_folder + spaced_utf8, input}},
                          .out = report(utf8_folder + spaced_utf8) + complete,
                          .after = {{utf8_folder, ""}, {utf8_folder + spaced_utf8, content}}}});
    }
    return cases;
}

// Each byte of the result is the sum of the bytes so far, modulo 256: 41, 41 + 01 = 42, 42 + 01 =
// 43, and 43 + FF = 142, which keeps 42. The last byte covers the wrap.
const std::string delta = bytes({0x41, 0x01, 0x01, 0xFF});
const std::string summed = bytes({0x41, 0x42, 0x43, 0x42});

const ReliabilityCase undelta_cases[] = {
    {"undelta",
     {.name = "names_with_spaces_and_utf8_in_place",
      .args = {spaced_utf8},
      .before = {{spaced_utf8, delta}},
      .after = {{spaced_utf8, summed}}}},
    {"undelta",
     {.name = "names_with_spaces_and_utf8_to_second_file",
      .args = {spaced_utf8, utf8_folder + "salida \xE2\x99\xAA"},
      .before = {{spaced_utf8, delta}, {utf8_folder, ""}},
      .after = {{spaced_utf8, delta}, {utf8_folder, ""}, {utf8_folder + "salida \xE2\x99\xAA", summed}}}},
    {"undelta",
     {.name = "output_that_is_a_directory",
      .args = {"in", "dir"},
      .before = {{"in", delta}, {"dir/", ""}},
      .out = undelta_cannot_write + "dir\n",
      .status = 1,
      .after = {{"in", delta}, {"dir/", ""}}}},
    // The result is written beside the input under a name of its own; the user's files by such names stay.
    {"undelta",
     {.name = "in_place_beside_files_named_like_its_own",
      .args = {"in"},
      .before = {{"in", delta}, {"in.tmp", "mine"}, {"in.tmp1", "mine too"}},
      .after = {{"in", summed}, {"in.tmp", "mine"}, {"in.tmp1", "mine too"}}}},
    {"undelta",
     {.name = "input_in_a_missing_folder",
      .args = {"no/in", "out"},
      .out = undelta_no_file + "no/in\n",
      .status = 1}},
};

// Each program's good run with its input a directory.
std::vector<ReliabilityCase> table_cases() {
    std::vector<ReliabilityCase> cases;
    for (const KitProgram& program : kit_programs()) {
        ProgramCase run = run_ending(program, "good_run_input_is_a_directory", {}, program.input_is_directory);
        // The file is taken out before the directory is put in, as both claim one name; the added
        // slash makes the new entry a directory.
        run.before = with(without(run.before, program.input), program.input + "/", "");
        cases.push_back({program.name, std::move(run)});
    }
    return cases;
}

class AwkwardFiles : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(AwkwardFiles, AreHandled) { check_case(GetParam().program, GetParam().run); }

// A file that a program replaces, as a link to another name: the name given becomes a plain file holding the
// result, and the other name keeps the old content.
struct LinkCase {
    const KitProgram* program;
    std::filesystem::file_type kind;
    // GoogleTest finds this function by the argument's type and shows the program's name on a
    // failure; without it the struct would be printed as raw bytes.
    friend void PrintTo(const LinkCase& test_case, std::ostream* stream) { *stream << test_case.program->name; }
};

// The suffix keeps the names unique within the suite, as a program has one case for each kind of
// link.
std::string link_case_name(const testing::TestParamInfo<LinkCase>& info) {
    return info.param.program->name +
           (info.param.kind == std::filesystem::file_type::symlink ? "_symbolic_link" : "_hard_link");
}

std::vector<LinkCase> link_cases() {
    std::vector<LinkCase> cases;
    for (const KitProgram& program : kit_programs()) {
        if (!program.replaces()) continue;
        for (const std::filesystem::file_type kind : link_kinds()) cases.push_back({&program, kind});
    }
    return cases;
}

class ReplacedLink : public testing::TestWithParam<LinkCase> {};

TEST_P(ReplacedLink, BecomesAPlainFileAndItsTargetKeepsItsContent) {
    const KitProgram& program = *GetParam().program;
    const std::string replaced = replaced_file(program);
    const std::string old_content = program.before.at(replaced);
    TempDir dir;
    // The replaced file is left out, because the link is about to take its name. Its old content
    // goes to target first, as a hard link can be made only to a file that exists.
    dir.put(without(program.before, replaced));
    dir.put("target", old_content);
    make_link(GetParam().kind, dir.path(), "target", replaced);
    const RunResult result = run_program(program_path(program.name), program.args, dir.path());
    EXPECT_EQ(result.out, program.out);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // is_symlink looks at the name itself and does not follow it. For a hard link this holds in
    // any case; there the tree below decides, since a write through the link would have changed
    // target too.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / replaced));
    EXPECT_EQ(dir.tree(), with(program.after, "target", old_content));
}

INSTANTIATE_TEST_SUITE_P(Programs, ReplacedLink, testing::ValuesIn(link_cases()), link_case_name);
INSTANTIATE_TEST_SUITE_P(Programs, AwkwardFiles, testing::ValuesIn(table_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Kvcut, AwkwardFiles, testing::ValuesIn(kvcut_cases), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Mlcut, AwkwardFiles, testing::ValuesIn(mlcut_cases), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Decompressors, AwkwardFiles, testing::ValuesIn(decompressor_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Undelta, AwkwardFiles, testing::ValuesIn(undelta_cases), reliability_case_name);

}  // namespace
}  // namespace kit::test

/*
 * Checks that --help and --version are answered only when given alone and exactly, and that files
 * bearing such names can still be reached. The cases come from two sources, answered(), which
 * crosses the rows of kit_programs() with the two options, and the handwritten file_names. Both
 * are run by one parameterized test, which passes them to check_case. A file named like an option
 * is part of these runs, so taking an option for a name, or a name for an option, shows in the
 * output or in the files.
 */
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/table_archive.hpp"
#include "tests/support/version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::test {
namespace {

// One member of two bytes, from 0x20 to 0x22, behind a table of two 16-byte rows: its own and the
// terminator.
std::string member_archive() { return entry("MEMBER", 0x20) + terminator(0x22) + "ok"; }
// The literal stream takes three bytes for "ab"; the expected report counts those three as the
// compressed size, without the eight bytes of signature and stated size.
const std::string drext_stream = "Lzs1" + be32(2) + literal_stream("ab");
// Expected back as 01 02: the first byte stays, and the second is 1 + 1.
const std::string delta = bytes({0x01, 0x01});

// The unnamed namespace keeps this type apart from the one of the same name in
// program_options_test.cpp, which may be linked into the same binary.
struct OptionCase {
    std::string program;
    ProgramCase run;
    friend void PrintTo(const OptionCase& test_case, std::ostream* stream) { *stream << test_case.run.name; }
};

std::string option_case_name(const testing::TestParamInfo<OptionCase>& info) { return info.param.run.name; }

// Each program, each option, among the files its good run would change and files named "--help" and "--version"
// that hold its input, which an option must never reach: the text, status 0, nothing touched.
std::vector<OptionCase> answered() {
    std::vector<OptionCase> cases;
    for (const KitProgram& program : kit_programs()) {
        // The input goes under both option names as well, so a program that took the option for a
        // file would find content it can work on.
        const std::string& input = program.before.at(program.input);
        const FileTree files = with(with(program.before, "--help", input), "--version", input);
        // Each pair is deduced as const char* and std::string, the common type that the braced
        // list needs. That makes `option` a bare pointer, hence the explicit std::string around
        // "--" before the two are joined.
        for (const auto& [option, out] : {std::pair{"help", program.help}, std::pair{"version", version_line()}}) {
            cases.push_back({program.name, {.name = program.name + "_" + option,
                                            .args = {std::string("--") + option},
                                            .before = files,
                                            .out = out,
                                            .after = files}});
        }
    }
    return cases;
}

// Only the exact option alone is one: anything else beginning with '-' is a usage error, and a file so named is
// reached by its path or after "--".
const OptionCase file_names[] = {
    {"undelta",
     {.name = "undelta_reaches_a_file_named_help_by_its_path",
      .args = {"./--help"},
      .before = {{"--help", delta}},
      .after = {{"--help", bytes({0x01, 0x02})}}}},
    {"mlcut",
     {.name = "mlcut_takes_both_options_together_as_a_usage_error",
      .args = {"--help", "--version"},
      .before = {{"--help", member_archive()}, {"--version", "short"}},
      .out = "usage: mlcut ARCHIVE...\n",
      .status = 2,
      .after = {{"--help", member_archive()}, {"--version", "short"}}}},
    {"mlcut",
     {.name = "mlcut_takes_both_options_after_the_end_of_options_as_archives",
      .args = {"--", "--help", "--version"},
      .before = {{"--help", member_archive()}, {"--version", "short"}},
      .out = "sizeofs: 000c fofs: 0020 nofs: 0022 fsize: 0002\nname : MEMBER\n\n"
             "catch ArrayBoundsError mlcut(17)\n",
      .after = {{"--help", member_archive()}, {"--version", "short"}, {"MEMBER", "ok"}}}},
    {"drext",
     {.name = "drext_takes_a_near_option_as_a_usage_error",
      .args = {"-help"},
      .before = {{"-help", drext_stream}},
      .out = drext_banner + "usage: drext <filename>\n",
      .status = -1,
      .after = {{"-help", drext_stream}}}},
    {"drext",
     {.name = "drext_reaches_a_file_named_like_an_option_by_its_path",
      .args = {"./-help"},
      .before = {{"-help", drext_stream}},
      .out = drext_banner + "filename: ./-help\ncompress size: 3(0x0003)\noriginal size: 2(0x0002)\n\ncomplete.\n",
      .after = {{"-help", "ab"}}}},
};

class StandardOption : public testing::TestWithParam<OptionCase> {};

TEST_P(StandardOption, Runs) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Answered, StandardOption, testing::ValuesIn(answered()), option_case_name);
// A second instantiation of the same suite; the prefix FileNames keeps its tests apart from those
// under Answered.
INSTANTIATE_TEST_SUITE_P(FileNames, StandardOption, testing::ValuesIn(file_names), option_case_name);

}  // namespace
}  // namespace kit::test

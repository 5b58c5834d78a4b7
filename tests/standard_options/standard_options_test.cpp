#include "stream_file/decompress_command.hpp"
#include "tests/mlcut/table_archive.hpp"
#include "tests/support/case.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::test {
namespace {

const std::string version = "gamedata-kit 1.0.0\n";

struct Program {
    const char* name;
    std::string help;
    // Files that the program's command would change, were it given their names: among them files named
    // "--help" and "--version", which an option must never reach.
    FileTree files;
};

std::string member_archive() { return entry("MEMBER", 0x20) + terminator(0x22) + "ok"; }
const std::string mlext_stream = bytes({0x02, 0x00, 0x00, 0x00, 0xFF, 'a', 'b'});
const std::string drext_stream = "Lzs1" + bytes({0x00, 0x00, 0x00, 0x02, 0xFF, 'a', 'b'});
const std::string delta = bytes({0x01, 0x01});

const Program programs[] = {
    {"kvcut",
     "usage: kvcut [CONTAINER]\n"
     "  kvcut            cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)\n"
     "  kvcut CONTAINER  cut CONTAINER the same way\n"
     "  kvcut --help     show this text\n"
     "  kvcut --version  show the kit's name and version\n"
     "More in the manual page kvcut(1) and in the kit's README.md.\n",
     {{"ALL_ZMD.DAT", "Lzs1 piece"}, {"--help", "Lzs1"}, {"--version", "Lzs1"}}},
    {"mlcut",
     "usage: mlcut ARCHIVE...\n"
     "  mlcut ARCHIVE...  write each archive's members into the current directory (overwritten)\n"
     "  mlcut --help      show this text\n"
     "  mlcut --version   show the kit's name and version\n"
     "More in the manual page mlcut(1) and in the kit's README.md.\n",
     {{"--help", member_archive()}, {"--version", member_archive()}}},
    {"mlext",
     "usage: mlext FILE...\n"
     "  mlext FILE...    decompress each FILE, a size-prefixed LZSS stream, in place\n"
     "  mlext --help     show this text\n"
     "  mlext --version  show the kit's name and version\n"
     "More in the manual page mlext(1) and in the kit's README.md.\n",
     {{"--help", mlext_stream}, {"--version", mlext_stream}}},
    {"drext",
     "usage: drext FILE...\n"
     "  drext FILE...    decompress each FILE, an \"Lzs1\" LZSS stream, in place\n"
     "  drext --help     show this text\n"
     "  drext --version  show the kit's name and version\n"
     "More in the manual page drext(1) and in the kit's README.md.\n",
     {{"--help", drext_stream}, {"--version", drext_stream}}},
    {"undelta",
     "usage: undelta INPUT [OUTPUT]\n"
     "  undelta INPUT         undo the delta coding of INPUT in place\n"
     "  undelta INPUT OUTPUT  write the decoding to OUTPUT; INPUT stays as it was\n"
     "  undelta --help        show this text\n"
     "  undelta --version     show the kit's name and version\n"
     "More in the manual page undelta(1) and in the kit's README.md.\n",
     {{"--help", delta}, {"--version", delta}}},
};

struct OptionCase {
    std::string program;
    ProgramCase run;
    friend void PrintTo(const OptionCase& test_case, std::ostream* stream) { *stream << test_case.run.name; }
};

std::string option_case_name(const testing::TestParamInfo<OptionCase>& info) { return info.param.run.name; }

// Each program, each option, among the files its command would change: the text, status 0, nothing touched.
std::vector<OptionCase> answered() {
    std::vector<OptionCase> cases;
    for (const Program& program : programs) {
        for (const auto& [option, out] : {std::pair{"help", program.help}, std::pair{"version", version}}) {
            cases.push_back({program.name, {.name = std::string(program.name) + "_" + option,
                                            .args = {std::string("--") + option},
                                            .before = program.files,
                                            .out = out,
                                            .after = program.files}});
        }
    }
    return cases;
}

// Only the exact option alone is one: anything else is the program's own command line.
const OptionCase file_names[] = {
    {"undelta",
     {.name = "undelta_reaches_a_file_named_help_by_its_path",
      .args = {"./--help"},
      .before = {{"--help", delta}},
      .after = {{"--help", bytes({0x01, 0x02})}}}},
    {"mlcut",
     {.name = "mlcut_takes_both_options_together_as_archives",
      .args = {"--help", "--version"},
      .before = {{"--help", member_archive()}, {"--version", "short"}},
      .out = "sizeofs: 000c fofs: 0020 nofs: 0022 fsize: 0002\nname : MEMBER\n\n"
             "catch ArrayBoundsError mlcut(17)\n",
      .after = {{"--help", member_archive()}, {"--version", "short"}, {"MEMBER", "ok"}}}},
    {"drext",
     {.name = "drext_takes_a_near_option_as_a_file",
      .args = {"-help"},
      .before = {{"-help", drext_stream}},
      .out = std::string("Korvanth decompress tool (") + build_date() +
             ") - gamedata kit\nfilename: -help\ncompress size: 3(0x0003)\noriginal size: 2(0x0002)\n\ncomplete.\n",
      .after = {{"-help", "ab"}}}},
};

class StandardOption : public testing::TestWithParam<OptionCase> {};

TEST_P(StandardOption, Runs) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Answered, StandardOption, testing::ValuesIn(answered()), option_case_name);
INSTANTIATE_TEST_SUITE_P(FileNames, StandardOption, testing::ValuesIn(file_names), option_case_name);

}  // namespace
}  // namespace kit::test

#include "tests/support/case.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/temp_dir.hpp"
#include "util/arguments.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace kit::test {
namespace {

TEST(ExpandWildcards, ReplacesAPatternByTheNamesItMatchesInFolderOrder) {
    TempDir dir;
    dir.put({{"b2.arc", ""}, {"A1.arc", ""}, {"-d.arc", ""}, {"c.txt", ""}, {"d.arcade", ""}, {"e.arc/", ""}});
    dir.put("\xE6\x9B\xB2.arc", "");
    const std::string folder = utf8_name(dir.path()) + "/";
    const std::vector<std::string> args = {
        folder + "*.txt", folder + "*.arc", "plain", folder + "?2.ARC", folder + "none*", "sub/x?.arc",
    };
    // Case does not count, in matching or in order; a match that begins with '-' is a name like any other.
    EXPECT_EQ(expand_wildcards(args), (std::vector<std::string>{
                                          folder + "c.txt",
                                          folder + "-d.arc",
                                          folder + "A1.arc",
                                          folder + "b2.arc",
                                          folder + "e.arc",
                                          folder + "\xE6\x9B\xB2.arc",
                                          "plain",
                                          folder + "b2.arc",
                                          folder + "none*",
                                          "sub/x?.arc",
                                      }));
}

// The options are told apart as typed, before the program expands its wildcards: a match that begins with '-' is a
// file, as it is when a shell expands the pattern, while the same name typed is an option.
class DashedMatch : public testing::TestWithParam<ProgramCase> {};
TEST_P(DashedMatch, Runs) { check_case("mlenc", GetParam()); }

const KitProgram& mlenc() {
    const auto programs = kit_programs();
    return *std::find_if(programs.begin(), programs.end(), [](const KitProgram& p) { return p.name == "mlenc"; });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DashedMatch,
    testing::Values(ProgramCase{.name = "IsAFile",
                                .args = {"*.txt"},
                                .before = {{"-x.txt", mlenc().before.at("a")}},
                                .out = "-x.txt: 24 -> 14\n",
                                .after = {{"-x.txt", mlenc().after.at("a")}}},
                    ProgramCase{.name = "TypedIsAnOption",
                                .args = {"-x.txt"},
                                .before = {{"-x.txt", mlenc().before.at("a")}},
                                .out = mlenc().usage,
                                .status = 2,
                                .after = {{"-x.txt", mlenc().before.at("a")}}}),
    case_name);

}  // namespace
}  // namespace kit::test

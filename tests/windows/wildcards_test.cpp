#include "tests/support/temp_dir.hpp"
#include "util/arguments.hpp"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

TEST(ExpandWildcards, ReplacesAPatternByTheNamesItMatchesInFolderOrder) {
    TempDir dir;
    dir.put({{"b2.arc", ""}, {"A1.arc", ""}, {"c.txt", ""}, {"d.arcade", ""}, {"e.arc/", ""}});
    dir.put("\xE6\x9B\xB2.arc", "");
    const std::string folder = utf8_name(dir.path()) + "/";
    const std::vector<std::string> args = {
        folder + "*.txt", folder + "*.arc", "plain", folder + "?2.ARC", folder + "none*", "sub/x?.arc",
    };
    // Case does not count, in matching or in order; the program's own name is never a pattern.
    EXPECT_EQ(expand_wildcards(args), (std::vector<std::string>{
                                          folder + "*.txt",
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

}  // namespace
}  // namespace kit::test

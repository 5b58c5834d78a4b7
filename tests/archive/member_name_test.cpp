#include "archive/member_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

struct NameCase {
    std::string name;
    bool plain;
};

TEST(MemberName, RefusesWhatLeavesTheFolderOrNamesADirectory) {
    const NameCase cases[] = {
        {"A.BIN", true},   {"...", true},      {".hidden", true}, {"a..b", true},
        {"a/b", false},    {"/etc", false},    {"a\\b", false},   {"c:x", false},
        {".", false},      {"..", false},      {"../victim", false},
    };
    for (const NameCase& test : cases) EXPECT_EQ(names_plain_file(test.name), test.plain) << test.name;
}

}  // namespace
}  // namespace kit

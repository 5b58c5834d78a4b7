/*
 * Checks names_plain_file against a table that holds two expected answers for each name, one for
 * Windows and one for other systems; the build picks which column counts.
 */
#include "archive/member_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

struct NameCase {
    std::string name;
    bool plain;          // on every system
    bool plain_windows;  // where Windows decides differently
};

constexpr bool on_windows =
#ifdef _WIN32
    true;
#else
    false;
#endif

// Linux keeps every name that stays in the folder, so that its users get each member as before.
TEST(MemberName, RefusesWhatLeavesTheFolderAndOnWindowsWhatIsNoPlainFile) {
    // Three groups: names accepted on both, names refused on both, and names only Windows refuses.
    // The first includes near misses such as CONSOLE and COM10, which merely begin with a device
    // name; in the last, neither lower case nor an extension hides one.
    const NameCase cases[] = {
        {"A.BIN", true, true},
        {"...x", true, true},
        {".hidden", true, true},
        {"a..b", true, true},
        {"CONSOLE", true, true},
        {"COM10", true, true},
        {"NULL.TXT", true, true},
        {"xNUL", true, true},
        {"a/b", false, false},
        {"/etc", false, false},
        {"a\\b", false, false},
        {"c:x", false, false},
        {".", false, false},
        {"..", false, false},
        {"../victim", false, false},
        {"ab\x80z", false, false},
        {"NUL", true, false},
        {"nul", true, false},
        {"CON", true, false},
        {"PRN", true, false},
        {"AUX.TXT", true, false},
        {"COM1.dat", true, false},
        {"com0", true, false},
        {"Lpt9.a.b", true, false},
        {"CON .x", true, false},
        {"COM\xC2\xB9", true, false},
        {"lpt\xC2\xB3.txt", true, false},
        {"CONIN$", true, false},
        {"conout$.log", true, false},
        {"a.", true, false},
        {"a ", true, false},
    };
    for (const NameCase& test : cases) {
        // The name in the message tells which row failed.
        EXPECT_EQ(names_plain_file(test.name), on_windows ? test.plain_windows : test.plain) << test.name;
    }
}

}  // namespace
}  // namespace kit

#include "tests/support/case.hpp"

#ifdef _WIN32
#include "util/utf16.hpp"
#endif

namespace kit::test {
namespace {

// Why the case cannot be had on this system; empty when it can.
std::string unsupported(const ProgramCase& test_case) {
#ifdef _WIN32
    // A name that UTF-16 cannot hold has no Windows form; an unpaired surrogate is the invalid name there.
    auto utf16_can_hold = [](const std::string& name) { return to_utf8(to_utf16(name)) == name; };
    for (const std::string& arg : test_case.args) {
        if (!utf16_can_hold(arg)) return "Windows names are UTF-16, which cannot hold this argument";
    }
    for (const auto& [name, bytes] : test_case.before) {
        if (!utf16_can_hold(name)) return "Windows names are UTF-16, which cannot hold this file name";
    }
#endif
    return unsupported(test_case.options);
}

}  // namespace

void check_case(const std::string& program, const ProgramCase& test_case) {
    if (std::string reason = unsupported(test_case); !reason.empty()) GTEST_SKIP() << reason;
    TempDir dir;
    dir.put(test_case.before);
    RunResult result = run_program(program_path(program), test_case.args, dir.path(), test_case.options);
    EXPECT_EQ(result.out, test_case.out);
    EXPECT_EQ(result.status, test_case.status);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.tree(), test_case.after);
}

std::string case_name(const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

void PrintTo(const ProgramCase& test_case, std::ostream* stream) { *stream << test_case.name; }

std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int value : values) result.push_back(static_cast<char>(value));
    return result;
}

}  // namespace kit::test

#include "tests/support/case.hpp"

namespace kit::test {

void check_case(const std::string& program, const ProgramCase& test_case) {
    if (std::string reason = unsupported(test_case.options); !reason.empty()) GTEST_SKIP() << reason;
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

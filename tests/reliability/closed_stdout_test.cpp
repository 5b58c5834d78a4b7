// Every program started without any standard stream (`prog <&- >&- 2>&-`, a service that closes them): the first
// file it opened used to take a standard number, and the report went into that file. Each stream is opened under
// its own number before anything else, so every program ends as its report lost says (the console suite runs the
// same table with standard output alone closed), and no file of the run takes a standard number.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

std::vector<ReliabilityCase> cases() {
    const RunOptions none_open = {.stdout_fault = StdoutFault::closed, .input_and_error_closed = true};
    std::vector<ReliabilityCase> all;
    for (const KitProgram& program : kit_programs()) {
        all.push_back({program.name, run_ending(program, "good_run", none_open, when_report_lost(program))});
    }
    return all;
}

class AllStandardClosed : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(AllStandardClosed, EndsAsItsReportLostSays) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Reliability, AllStandardClosed, testing::ValuesIn(cases()), reliability_case_name);

}  // namespace
}  // namespace kit::test

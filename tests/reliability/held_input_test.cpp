// Runs of the kit on one file at once: a file that another run holds to replace it is refused at once, without
// waiting and with nothing touched, so that runs at once code a file exactly once. The test holds the file as a
// run of the kit holds it, on every system.
#include "tests/support/programs.hpp"
#include "util/file.hpp"

#include <gtest/gtest.h>

#include <system_error>

namespace kit::test {
namespace {

class HeldInput : public testing::TestWithParam<const KitProgram*> {};

TEST_P(HeldInput, IsRefusedAsInUse) {
    const KitProgram& program = *GetParam();
    const Outcome& refused = program.replaced_held.value();
    TempDir dir;
    dir.put(program.before);
    std::error_code error;
    File held = File::open_to_replace(utf8_name(dir.path() / replaced_file(program)), error);
    ASSERT_FALSE(error) << error.message();
    const RunResult run = run_program(program_path(program.name), program.args, dir.path());
    held = File();
    EXPECT_EQ(run.out, refused.out);
    EXPECT_EQ(run.status, refused.status);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.tree(), refused.after);
}

INSTANTIATE_TEST_SUITE_P(Programs, HeldInput, testing::ValuesIn(replacing_programs()), program_name);

}  // namespace
}  // namespace kit::test

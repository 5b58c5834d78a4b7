// Runs of the kit on one file at once: a file that another run holds to replace it is refused at once, without
// waiting and with nothing touched, so that runs at once code a file exactly once. The test holds the file as a
// run of the kit holds it, on every system.
#include "tests/support/programs.hpp"
#include "util/file.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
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

// A program that works on several files at once, and the line it gives a file named "b" that another run holds.
struct HeldAmongMany {
    std::string program;
    std::string refusal;
    int status;
    friend void PrintTo(const HeldAmongMany& row, std::ostream* out) { *out << row.program; }
};

const HeldAmongMany held_among_many[] = {
    {"mlext", "error: can't open b\n", -2},
    {"drext", "error: can't open b\n", -2},
    {"mlenc", "b: cannot read: in use by another run\n", 1},
    {"drenc", "b: cannot read: in use by another run\n", 1},
};

class HeldInputAmongMany : public testing::TestWithParam<HeldAmongMany> {};

// Of the names of one run, the file held is refused as alone, and the others are done.
TEST_P(HeldInputAmongMany, IsRefusedAndTheOthersDone) {
    const KitProgram& program = kit_program(GetParam().program);
    const std::string input = program.before.at("a");
    TempDir dir;
    dir.put({{"a", input}, {"b", input}, {"c", input}});
    std::error_code error;
    File held = File::open_to_replace(utf8_name(dir.path() / "b"), error);
    ASSERT_FALSE(error) << error.message();
    const RunResult run = run_program(program_path(program.name), {"a", "b", "c"}, dir.path());
    held = File();
    // Each file's lines are those of the good run of "a" with its name, the banner once before them.
    const std::size_t first_line = program.out.find("filename: a");
    const std::string banner = first_line == std::string::npos ? "" : program.out.substr(0, first_line);
    const std::string lines_of_a = program.out.substr(banner.size());
    std::string lines_of_c = lines_of_a;
    lines_of_c[banner.empty() ? 0 : std::string("filename: ").size()] = 'c';
    EXPECT_EQ(run.out, banner + lines_of_a + GetParam().refusal + lines_of_c);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.tree(), (FileTree{{"a", program.after.at("a")}, {"b", input}, {"c", program.after.at("a")}}));
}

INSTANTIATE_TEST_SUITE_P(StreamPrograms, HeldInputAmongMany, testing::ValuesIn(held_among_many),
                         [](const auto& test) { return test.param.program; });

}  // namespace
}  // namespace kit::test

// Runs of the kit on one file at once, made to meet through the fault shim: while one run works on a file, every
// other run on it is refused; and where the file system keeps no locks, a file is still done, and a change made
// to it during the run still refused.
#include "tests/reliability/file_changes.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace kit::test {
namespace {

TEST(NoLocks, FileIsDoneWithoutOneAndAChangeStillRefused) {
    const std::string content = sample_text(3000);
    std::vector<std::string> no_locks = {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                                         "KIT_NO_LOCKS=1"};
    check_case("endelta", {.name = "done",
                           .args = {"x"},
                           .before = {{"x", content}},
                           .after = {{"x", delta_coded(content)}},
                           .options = {.environment = no_locks}});
    std::vector<std::string> changed = change("fsync", ".kit-", "append", "x");
    changed.push_back("KIT_NO_LOCKS=1");
    check_case("endelta", {.name = "changed",
                           .args = {"x"},
                           .before = {{"x", content}},
                           .out = "x: cannot replace: the file was changed meanwhile\n",
                           .status = 1,
                           .after = {{"x", content + "+more"}},
                           .options = {.environment = changed}});
}

class RunsOnOneFile : public testing::TestWithParam<const KitProgram*> {};

// The first run stands still just before it renames its result over the file, as a slow one might: every other run
// meanwhile is refused as when another run holds the file, so that the file is coded exactly once.
TEST_P(RunsOnOneFile, CodeItOnce) {
    const KitProgram& program = *GetParam();
    const Outcome& refused = program.replaced_held.value();
    TempDir dir, marks;
    dir.put(program.before);
    const std::filesystem::path paused = marks.path() / "paused";
    RunResult first;
    std::thread working([&] {
        first = run_program(program_path(program.name), program.args, dir.path(),
                            {.environment = change("rename", program.temporary, "pause", paused.string())});
    });
    // The first run makes the mark when it reaches its rename; one that never does fails here, after a minute.
    for (int waited = 0; !std::filesystem::exists(paused) && waited < 60'000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(std::filesystem::exists(paused));
    for (int run = 0; run < 3; ++run) {
        const RunResult other_run = run_program(program_path(program.name), program.args, dir.path());
        EXPECT_EQ(other_run.out, refused.out);
        EXPECT_EQ(other_run.status, refused.status);
        EXPECT_EQ(other_run.err, "");
    }
    std::filesystem::remove(paused);
    working.join();
    EXPECT_EQ(first.out, program.out);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(dir.tree(), program.after);
}

INSTANTIATE_TEST_SUITE_P(Programs, RunsOnOneFile, testing::ValuesIn(replacing_programs()), program_name);

}  // namespace
}  // namespace kit::test

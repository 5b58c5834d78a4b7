// kitrepack's two replacements, the source's and then its manifest's, met by other runs and by edits through the
// fault shim: a second repack of the folder is refused while the first holds either file, and an edit made while
// the source is replaced is never lost: the manifest describes what was read, so the next repack takes the edit.
#include "tests/reliability/file_changes.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace kit::test {
namespace {

const KitProgram& kitrepack() {
    const auto programs = kit_programs();
    return *std::find_if(programs.begin(), programs.end(), [](const KitProgram& p) { return p.name == "kitrepack"; });
}

TEST(Repack, ASecondRunIsRefusedWhileTheFirstReplacesTheManifest) {
    const KitProgram& program = kitrepack();
    TempDir dir, marks;
    dir.put(program.before);
    const std::filesystem::path paused = marks.path() / "paused";
    RunResult first;
    // The second rename of a hidden result is the manifest's, the source's being done.
    std::thread working([&] {
        first = run_program(program_path("kitrepack"), program.args, dir.path(),
                            {.environment = change("rename", ".kit-", "pause", paused.string(), 1)});
    });
    for (int waited = 0; !std::filesystem::exists(paused) && waited < 60'000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(std::filesystem::exists(paused));
    const RunResult other = run_program(program_path("kitrepack"), program.args, dir.path());
    EXPECT_EQ(other.out, "a.d: cannot read its manifest kit-manifest.json: in use by another run\n");
    EXPECT_EQ(other.status, 1);
    std::filesystem::remove(paused);
    working.join();
    EXPECT_EQ(first.out, program.out);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(dir.tree(), program.after);
}

TEST(Repack, AnEditMadeWhileTheSourceIsReplacedGoesInWithTheNextRepack) {
    const KitProgram& program = kitrepack();
    TempDir dir;
    dir.put(program.before);
    const RunResult first = run_program(program_path("kitrepack"), program.args, dir.path(),
                                        {.environment = change("fsync", ".kit-", "append", "a.d/a")});
    EXPECT_EQ(first.out, program.out);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(dir.tree(), with(program.after, "a.d/a", program.after.at("a.d/a").str() + "+more"));
    const RunResult second = run_program(program_path("kitrepack"), program.args, dir.path());
    EXPECT_TRUE(second.out.starts_with("a.d/a: changed, 29 bytes, stored in ")) << second.out;
    EXPECT_EQ(second.status, 0);
}

// The source is read once for its checksum and again for the result: written to in between (here as the result's
// file is made), it gives no result, at --to either, where no replacement of it looks at it again.
TEST(Repack, ASourceWrittenToBetweenItsTwoReadsGivesNoResult) {
    const KitProgram& program = kitrepack();
    TempDir dir;
    dir.put(program.before);
    const RunResult run = run_program(program_path("kitrepack"), {"--to", "copy", "a.d"}, dir.path(),
                                      {.environment = change("open", ".kit-", "rewrite", "a")});
    EXPECT_EQ(run.out, "a: cannot read: the file was changed meanwhile\n");
    EXPECT_EQ(run.status, 1);
    std::string rewritten = program.before.at("a");
    rewritten.front() = '#';
    EXPECT_EQ(dir.tree(), with(program.before, "a", rewritten));
}

}  // namespace
}  // namespace kit::test

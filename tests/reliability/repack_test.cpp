// kitrepack's two replacements, the source's and then its manifest's, met by other runs and by edits through the
// fault shim: a second repack of the folder is refused while the first holds either file, and an edit made while
// the source is replaced is never lost: the manifest describes what was read, so the next repack takes the edit.
#include "tests/reliability/file_changes.hpp"
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Where no thread can be started, the calling thread stores every changed part again, to the same result.
TEST(Repack, ManyChangedPiecesWithoutThreadsGiveTheSameResult) {
    std::string source = "HEAD";
    for (unsigned index = 0; index < 12; ++index) source += drext_input(sample_text(3000 + 100 * index));
    const auto repacked = [&](const std::vector<std::string>& settings) {
        TempDir dir;
        dir.put("ALL_ZMD.DAT", source);
        EXPECT_EQ(run_program(program_path("kitunpack"), {"ALL_ZMD.DAT"}, dir.path()).status, 0);
        for (unsigned index = 0; index < 12; ++index) {
            dir.put("ALL_ZMD.DAT.d/BGM" + std::string(index < 10 ? "0" : "") + std::to_string(index) + ".ZMD",
                    sample_text(5000 - 100 * index) + "changed");
        }
        const RunResult run =
            run_program(program_path("kitrepack"), {"ALL_ZMD.DAT.d"}, dir.path(), {.environment = settings});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.out.find("12 parts changed") != std::string::npos) << run.out;
        return std::pair{run.out, dir.tree()};
    };
    EXPECT_EQ(repacked({"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0", "KIT_NO_THREADS=1"}),
              repacked({}));
}

}  // namespace
}  // namespace kit::test

// Runs of the kit on one file at once: a file that another run holds is refused at once, without waiting and with
// nothing touched, so that runs at once code a file exactly once.
#include "tests/reliability/file_changes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kit::test {
namespace {

const std::string content = sample_text(3000);

// A program that would replace `input`, what it prints when another run holds that file, and with what status.
struct HeldCase {
    std::string program;
    std::vector<std::string> args;
    FileTree before;
    std::string input;  // the file held
    std::string out;
    int status;
};

void PrintTo(const HeldCase& test_case, std::ostream* stream) { *stream << test_case.program; }

const std::string in_use = "x: cannot read: in use by another run\n";

const HeldCase held_cases[] = {
    {"mlenc", {"x"}, {{"x", content}}, "x", in_use, 1},
    {"drenc", {"x"}, {{"x", content}}, "x", in_use, 1},
    {"mlext", {"x"}, {{"x", mlext_input(content)}}, "x", decompress_banner("mlext") + "error: can't open x\n", -2},
    {"drext", {"x"}, {{"x", drext_input(content)}}, "x", decompress_banner("drext") + "error: can't open x\n", -2},
    {"endelta", {"x"}, {{"x", content}}, "x", in_use, 1},
    {"undelta", {"x"}, {{"x", content}}, "x", undelta_no_file + "x\n", 1},
    {"kvjoin", {}, kvjoin_files, "ALL_ZMD.DAT", "ALL_ZMD.DAT: cannot read: in use by another run\n", 1},
    {"mljoin", {"arc"}, mljoin_files, "arc", "arc: cannot read: in use by another run\n", 1},
};

// Holds the kit's lock on a file, as a run of the kit holds the input it reads, until it goes out of scope.
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
};

class HeldInput : public testing::TestWithParam<HeldCase> {};

// Refused at once, without waiting for the lock, and nothing touched.
TEST_P(HeldInput, IsRefusedAsInUse) {
    const HeldCase& test_case = GetParam();
    TempDir dir;
    dir.put(test_case.before);
    HeldLock lock(dir.path() / test_case.input);
    const RunResult run = run_program(program_path(test_case.program), test_case.args, dir.path());
    EXPECT_EQ(run.out, test_case.out);
    EXPECT_EQ(run.status, test_case.status);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.tree(), test_case.before);
}

INSTANTIATE_TEST_SUITE_P(Replacers, HeldInput, testing::ValuesIn(held_cases),
                         [](const testing::TestParamInfo<HeldCase>& held) { return held.param.program; });

// Where the file system keeps no locks, a file is done without one, and a change during the run is still refused.
TEST(NoLocks, FileIsDoneWithoutOneAndAChangeStillRefused) {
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

// A run that stands still just before it renames its result over the file, as a slow one might.
struct PausedCase {
    std::string program;
    std::string input;
    std::string renamed_from;  // the result's name
    std::string out;  // what the run prints
    std::string refused;  // what a second run on the file prints meanwhile
    int refused_status;
    std::string result;
};

void PrintTo(const PausedCase& test_case, std::ostream* stream) { *stream << test_case.program; }

const PausedCase paused_cases[] = {
    {"endelta", content, ".kit-", "", in_use, 1, delta_coded(content)},
    {"mlenc", content, ".kit-", encoder_report(size_prefixed_form, content), in_use, 1,
     encoded(size_prefixed_form, content)},
    {"mlext", mlext_input(content), "@@TMP@@",
     decompress_report("mlext", "x", mlext_input(content).size() - 4, 3000) + complete,
     decompress_banner("mlext") + "error: can't open x\n", -2, content},
    {"undelta", delta_coded(content), ".kit-", "", undelta_no_file + "x\n", 1, content},
};

class RunsOnOneFile : public testing::TestWithParam<PausedCase> {};

// Every other run on the file while one works on it is refused, so that the file is coded exactly once.
TEST_P(RunsOnOneFile, CodeItOnce) {
    const PausedCase& test_case = GetParam();
    TempDir dir, marks;
    dir.put("x", test_case.input);
    const std::filesystem::path paused = marks.path() / "paused";
    RunResult first;
    std::thread working([&] {
        first = run_program(program_path(test_case.program), {"x"}, dir.path(),
                            {.environment = change("rename", test_case.renamed_from, "pause", paused.string())});
    });
    // The first run makes the mark when it reaches its rename; one that never does fails here, after a minute.
    for (int waited = 0; !std::filesystem::exists(paused) && waited < 60'000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(std::filesystem::exists(paused));
    for (int run = 0; run < 3; ++run) {
        const RunResult other_run = run_program(program_path(test_case.program), {"x"}, dir.path());
        EXPECT_EQ(other_run.out, test_case.refused);
        EXPECT_EQ(other_run.status, test_case.refused_status);
    }
    std::filesystem::remove(paused);
    working.join();
    EXPECT_EQ(first.out, test_case.out);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(read_bytes(dir.path() / "x"), test_case.result);
    EXPECT_EQ(dir.tree().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Replacers, RunsOnOneFile, testing::ValuesIn(paused_cases),
                         [](const testing::TestParamInfo<PausedCase>& paused) { return paused.param.program; });

}  // namespace
}  // namespace kit::test

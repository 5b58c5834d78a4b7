// Runs of the in-place programs at once in one folder, as `xargs -P8` makes
// them: each takes "@@TMP@@.DAT" or a name of its own in turn, so that every
// file ends as its own complete result. And every program of the kit at once
// with the others, each run in a folder of its own beside theirs.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace kit::test {
namespace {

struct Job {
    std::string program;
    std::string name;
    std::string input;
    std::string out;
    std::string result;
};

// The running sums of `delta`, as undelta decodes it.
std::string summed(const std::string& delta) {
    std::string sums = delta;
    for (std::size_t i = 1; i < sums.size(); ++i) sums[i] = static_cast<char>(sums[i] + sums[i - 1]);
    return sums;
}

std::string numbered(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

std::vector<Job> jobs(int per_program) {
    std::vector<Job> all;
    for (int i = 0; i < per_program; ++i) {
        // Contents of different lengths, so that one run's result in another's place would show.
        const std::string content = numbered("%d ", i) + sample_text(2000 + 37 * static_cast<std::size_t>(i));
        const auto size = static_cast<std::uint32_t>(content.size());
        const std::string mlext_name = numbered("M%d.BIN", i);
        const std::string mlext_file = mlext_input(content);
        all.push_back({"mlext", mlext_name, mlext_file,
                       decompress_report("mlext", mlext_name, mlext_file.size() - 4, size) + complete, content});
        const std::string drext_name = numbered("BGM%d.ZMD", i);
        const std::string drext_file = drext_input(content);
        all.push_back({"drext", drext_name, drext_file,
                       decompress_report("drext", drext_name, drext_file.size() - 8, size) + complete, content});
        all.push_back({"undelta", numbered("W%d.DLT", i), content, "", summed(content)});
    }
    return all;
}

struct Command {
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path directory;
};

// The runs, eight at a time.
std::vector<RunResult> run_at_once(const std::vector<Command>& runs) {
    std::vector<RunResult> results(runs.size());
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 8; ++worker) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                results[i] = run_program(program_path(runs[i].program), runs[i].args, runs[i].directory);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return results;
}

TEST(ParallelRuns, EveryFileEndsAsItsOwnResult) {
    const std::vector<Job> all = jobs(100);
    TempDir dir;
    FileTree expected;
    std::vector<Command> runs;
    for (const Job& job : all) {
        dir.put(job.name, job.input);
        expected[job.name] = job.result;
        runs.push_back({job.program, {job.name}, dir.path()});
    }
    const std::vector<RunResult> results = run_at_once(runs);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].program + " " + all[i].name);
        EXPECT_EQ(results[i].out, all[i].out);
        EXPECT_EQ(results[i].status, 0);
        EXPECT_EQ(results[i].err, "");
    }
    const FileTree after = dir.tree();
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_TRUE(after == expected);  // the whole tree printed would be megabytes
}

// Ten good runs of each program, all at once, each in a folder of its own: each ends as its good run alone.
TEST(ParallelRuns, EveryProgramAtOnceEndsAsItsGoodRun) {
    TempDir dir;
    FileTree expected;
    std::vector<const KitProgram*> programs;
    std::vector<Command> runs;
    for (int copy = 0; copy < 10; ++copy) {
        for (const KitProgram& program : kit_programs()) {
            const std::string folder = program.name + numbered("_%d/", copy);
            expected[folder] = "";
            FileTree before;
            for (const auto& [name, bytes] : program.before) before[folder + name] = bytes;
            dir.put(before);
            for (const auto& [name, bytes] : program.after) expected[folder + name] = bytes;
            programs.push_back(&program);
            runs.push_back({program.name, program.args, dir.path() / folder});
        }
    }
    const std::vector<RunResult> results = run_at_once(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].directory.string());
        EXPECT_EQ(results[i].out, programs[i]->out);
        EXPECT_EQ(results[i].status, 0);
        EXPECT_EQ(results[i].err, "");
    }
    EXPECT_EQ(dir.tree(), expected);
}

}  // namespace
}  // namespace kit::test

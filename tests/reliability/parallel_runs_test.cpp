// Runs of the in-place programs at once in one folder, as `xargs -P8` makes
// them: each takes "@@TMP@@.DAT" or a name of its own in turn, so that every
// file ends as its own complete result.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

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

TEST(ParallelRuns, EveryFileEndsAsItsOwnResult) {
    const std::vector<Job> all = jobs(100);
    TempDir dir;
    FileTree expected;
    for (const Job& job : all) {
        dir.put(job.name, job.input);
        expected[job.name] = job.result;
    }
    std::vector<RunResult> results(all.size());
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 8; ++worker) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < all.size();) {
                results[i] = run_program(program_path(all[i].program), {all[i].name}, dir.path());
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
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

}  // namespace
}  // namespace kit::test

// What undelta IN OUT does with each kind of OUT: a symbolic link stays and the file it leads to gets the result;
// a named pipe, or standard output by its /dev name, is written as it is, since it holds nothing to lose.
#include "tests/support/case.hpp"
#include "tests/support/program_texts.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kit::test {
namespace {

#ifdef _WIN32
TEST(UndeltaOutput, KeepsALinkAndWritesAPipe) { GTEST_SKIP() << "symbolic links and named pipes as POSIX has them"; }
#else
// Larger than a pipe holds, so that the writer must wait for its reader.
std::string delta_of_size(std::size_t size) {
    std::string delta(size, '\1');
    delta[0] = '\x10';
    return delta;
}

std::string summed(const std::string& bytes) {
    std::string out = bytes;
    for (std::size_t i = 1; i < out.size(); ++i) out[i] = static_cast<char>(out[i] + out[i - 1]);
    return out;
}

const std::string delta = delta_of_size(1 << 20);
const std::string decoded = summed(delta);

// The link stays, pointing where it pointed; the file it leads to, the input itself included, gets the result
// with its own permission bits, or stays as it was when the result cannot be written whole (a full disk).
TEST(UndeltaOutput, ReplacesTheFileASymbolicLinkLeadsTo) {
    for (const bool full_disk : {false, true}) {
        for (const std::string target : {"wave", "sub/wave", "in"}) {
            SCOPED_TRACE(target + (full_disk ? " on a full disk" : ""));
            TempDir dir;
            dir.put({{"in", delta}, {"sub/", ""}});
            const std::string old = target == "in" ? delta : "the user's old wave";
            dir.put(target, old);
            const std::string target_path = (dir.path() / target).string();
            ASSERT_EQ(::chmod(target_path.c_str(), 0640), 0);
            std::filesystem::create_symlink(target, dir.path() / "out");

            const RunOptions options{.file_size_limit = full_disk ? std::optional<std::uint64_t>(4) : std::nullopt};
            RunResult result = run_program(program_path("undelta"), {"in", "out"}, dir.path(), options);
            EXPECT_EQ(result.out, full_disk ? undelta_cannot_write + "out\n" : "");
            EXPECT_EQ(result.status, full_disk ? 1 : 0);
            EXPECT_EQ(result.err, "");
            ASSERT_TRUE(std::filesystem::is_symlink(dir.path() / "out"));
            EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "out"), target);
            std::filesystem::remove(dir.path() / "out");
            FileTree expected = {{"in", delta}, {"sub/", ""}};
            expected[target] = full_disk ? old : decoded;
            EXPECT_EQ(dir.tree(), expected);
            struct stat info {};
            ASSERT_EQ(::stat(target_path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0640u);
        }
    }
}

// Standard output is the pipe run_program reads: `undelta X.DLT /dev/stdout | player`.
TEST(UndeltaOutput, WritesStandardOutputByItsName) {
    check_case("undelta", {.name = "dev_stdout",
                           .args = {"in", "/dev/stdout"},
                           .before = {{"in", delta}},
                           .out = decoded,
                           .after = {{"in", delta}}});
}

// Read until the program has ended and the pipe is empty. The test holds the pipe's write end too, so that the
// pipe never reads as ended before the program opens it.
std::string read_pipe_while(int pipe, const std::future<RunResult>& run) {
    std::string bytes;
    for (;;) {
        pollfd ready{pipe, POLLIN, 0};
        const bool ended = run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (::poll(&ready, 1, ended ? 0 : 100) <= 0) {
            if (ended) return bytes;
            continue;
        }
        char buffer[65536];
        const ssize_t got = ::read(pipe, buffer, sizeof buffer);
        if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

TEST(UndeltaOutput, WritesANamedPipeAsItIs) {
    TempDir dir;
    dir.put("in", delta);
    const std::filesystem::path pipe = dir.path() / "out";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int both_ends = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both_ends, 0);
    auto run = std::async(std::launch::async,
                          [&] { return run_program(program_path("undelta"), {"in", "out"}, dir.path()); });
    const std::string bytes = read_pipe_while(both_ends, run);
    ::close(both_ends);
    const RunResult result = run.get();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(bytes, decoded);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    std::filesystem::remove(pipe);
    EXPECT_EQ(dir.tree(), (FileTree{{"in", delta}}));
}
#endif

}  // namespace
}  // namespace kit::test

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// A file of `size` bytes that takes no disk where the file system keeps holes: `start`, zeros, and `end` as its
// last bytes.
void put_sparse(const std::filesystem::path& path, std::uint64_t size, std::string_view start = {},
                std::string_view end = {});

// `count` bytes of one value, in a description of a large file's content.
struct Run {
    std::uint64_t count;
    std::uint8_t byte;
};

// Whether the file holds exactly the runs one after another; read a block at a time, so that a file of
// gigabytes costs no more memory than a small one.
testing::AssertionResult holds_runs(const std::filesystem::path& path, const std::vector<Run>& runs);

// `count` bytes of a file from `offset` on, or fewer where it ends.
std::string bytes_at(const std::filesystem::path& path, std::uint64_t offset, std::size_t count);

// The names in a folder, without reading a file: a listing of one whose files are gigabytes.
std::vector<std::string> entry_names(const std::filesystem::path& folder);

// Held by a test that reads gigabytes into a program's memory, or writes them: no two such tests of the kit run
// at once on the machine, whichever build they come from, so that a parallel run cannot exhaust its memory.
class BigRun {
public:
    // For a run that takes up to `memory` bytes of memory, and writes `written` bytes of files.
    BigRun(std::uint64_t memory, std::uint64_t written);
    ~BigRun();
    BigRun(const BigRun&) = delete;
    BigRun& operator=(const BigRun&) = delete;

    // Why the run cannot be made here (for GTEST_SKIP); empty when it can.
    [[nodiscard]] const std::string& unsupported() const { return unsupported_; }
    // Where its files go: a file system in memory when there is room for them there as well, so that the
    // gigabytes written are not synced to a disk, else the system's temporary directory.
    [[nodiscard]] const std::filesystem::path& scratch() const { return scratch_; }

private:
    int lock_ = -1;
    std::string unsupported_;
    std::filesystem::path scratch_;
};

}  // namespace kit::test

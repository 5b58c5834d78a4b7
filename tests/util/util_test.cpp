/*
 * Exercises the file and byte helpers: loads and stores in both byte orders, whole-file reads and
 * writes, the texts of their errors, and replacement files that take a target's place on commit.
 * Tests that touch files build a TempDir of their own and judge the outcome by the error returned,
 * the text thrown or the tree left behind. Where Windows lacks what a check needs, GTEST_SKIP ends
 * the test after the portable checks have run.
 */
#include "tests/support/temp_dir.hpp"
#include "util/endian.hpp"
#include "util/os_error.hpp"
#include "util/read_file.hpp"
#include "util/replacement_file.hpp"
#include "util/whole_file_io.hpp"
#include "util/write_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <vector>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace kit {
namespace {

using test::read_bytes;
using test::TempDir;

// The system's own code for a file that is not there.
#ifdef _WIN32
const std::error_code file_not_found{ERROR_FILE_NOT_FOUND, std::system_category()};
#else
// Comparing two error codes compares their categories too, so a result must carry system_category
// as well as this number to match.
const std::error_code file_not_found{ENOENT, std::system_category()};
#endif

TEST(Endian, ReadsBothByteOrders) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(load_le32(bytes), 0xF4030201u);
    // 0xF4 is the lowest byte here; widened as a signed value it would become 0xFFFFFFF4 and spoil
    // the three bytes above it.
    EXPECT_EQ(load_be32(bytes), 0x010203F4u);
}

// Each store touches its four bytes alone, in its order, and the load of the same order gives the value back.
TEST(Endian, WritesBothByteOrders) {
    // Six bytes for a four-byte store at index 1: the 0xAA at indexes 0 and 5 would show a write
    // that runs over either end.
    std::uint8_t bytes[] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    store_le32(bytes + 1, 0xF4030201u);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)),
              (std::vector<std::uint8_t>{0xAA, 0x01, 0x02, 0x03, 0xF4, 0xAA}));
    EXPECT_EQ(load_le32(bytes + 1), 0xF4030201u);
    store_be32(bytes + 1, 0xF4030201u);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)),
              (std::vector<std::uint8_t>{0xAA, 0xF4, 0x03, 0x02, 0x01, 0xAA}));
    EXPECT_EQ(load_be32(bytes + 1), 0xF4030201u);
}

TEST(ReadFile, ReadsWholeFileAndRefusesWhatIsTooLarge) {
    TempDir dir;
    dir.put("data", "abcdef");
    const std::string path = (dir.path() / "data").string();
    FileData data;
    // An error code is false on success. The limit is inclusive: six bytes pass with a limit of 6
    // and fail below with 5.
    ASSERT_FALSE(read_file(path, 6, data));
    EXPECT_EQ(std::string(data.span().begin(), data.span().end()), "abcdef");
    EXPECT_EQ(read_file(path, 5, data), std::errc::file_too_large);
    EXPECT_EQ(read_file((dir.path() / "missing").string(), 100, data), file_not_found);
#ifdef _WIN32
    // Windows refuses to open a folder as a file.
    EXPECT_EQ(read_file(dir.path().string(), 1 << 20, data), std::errc::permission_denied);
#else
    // The limit is generous, so that the refusal comes from the path being a folder and not from a
    // size.
    EXPECT_EQ(read_file(dir.path().string(), 1 << 20, data), std::errc::is_a_directory);
#endif
}

// Windows ends its system messages with a line break, which would split a one-line report.
TEST(OsErrorText, HasNoLineBreak) {
    std::string text = os_error_text(file_not_found);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(WriteFile, TellsCreateFromWriteFailures) {
    TempDir dir;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_FALSE(write_file((dir.path() / "out").string(), bytes));
    EXPECT_EQ(read_bytes(dir.path() / "out"), "\1\2\3");
    // The folder "no" does not exist, so the failure comes before any byte is written.
    EXPECT_EQ(write_file((dir.path() / "no/out").string(), bytes).failed_step, WriteFileResult::Step::create);
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that refuses every write";
#endif
    // This device opens normally and fails each write as a full disk would, which gets past the
    // create step.
    EXPECT_EQ(write_file("/dev/full", bytes).failed_step, WriteFileResult::Step::write);
}

TEST(Failure, CarriesTheReportTexts) {
    TempDir dir;
    const std::uint8_t bytes[] = {1};
    const std::string missing = (dir.path() / "gone").string();
    try {
        (void)read_input_or_throw(missing, 100);
        // Reached only if the call above did not throw; without it a missing exception would go
        // unnoticed.
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), missing + ": " + os_error_text(file_not_found));
    }
    // The limit is the caller's, its format's: one byte more is refused.
    dir.put("data", "abcdef");
    const std::string data = (dir.path() / "data").string();
    EXPECT_EQ(read_input_or_throw(data, 6).size, 6u);
    try {
        (void)read_input_or_throw(data, 5);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), data + ": " + os_error_text(std::make_error_code(std::errc::file_too_large)));
    }
    try {
        // "gone" was never made, so it cannot serve as the folder of "x". The expected text names
        // the path but, unlike that of a failed read, gives no system reason.
        write_output_or_throw(missing + "/x", bytes);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), "Cannot open or create file '" + missing + "/x'");
    }
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that refuses every write";
#endif
    try {
        write_output_or_throw("/dev/full", bytes);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), "unable to write to stream");
    }
}

TEST(ReplacementFile, TakesTheTargetsPlaceWithItsModeOnlyOnCommit) {
    TempDir dir;
    const std::string target = (dir.path() / "target").string();
    dir.put("target", "old");
    // A mode unlike the usual 0644 or 0600 of a new file, so that the last check can tell a kept
    // mode from a default one.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    FileStatus before;
    // Taken after the chmod and before any replacement exists: commit is given this as the state
    // the target should still be in.
    ASSERT_FALSE(path_status(target, before));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    {
        std::error_code error;
        auto abandoned = ReplacementFile::create_beside(target, error);
        ASSERT_FALSE(error);
        ASSERT_FALSE(abandoned.write_all(bytes));
    }
    // The abandoned replacement went out of scope uncommitted: the old content stands, and no
    // extra file remains in the directory.
    EXPECT_EQ(dir.tree(), (test::FileTree{{"target", "old"}}));

    std::error_code error;
    auto replacement = ReplacementFile::create_beside(target, error);
    ASSERT_FALSE(error);
    ASSERT_FALSE(replacement.write_all(bytes));
    ASSERT_FALSE(replacement.commit(before));
    EXPECT_EQ(dir.tree(), (test::FileTree{{"target", "new"}}));
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no permission bits";
#endif
    FileStatus after;
    ASSERT_FALSE(path_status(target, after));
    EXPECT_EQ(after.mode, 0640u);
}

TEST(ReplacementFile, LeavesATargetThatChangedMeanwhile) {
    TempDir dir;
    const std::string target = (dir.path() / "target").string();
    dir.put("target", "old");
    FileStatus before;
    ASSERT_FALSE(path_status(target, before));
    dir.put("other", "swapped in");
    // The rename puts a different file under the same name, so "before" now describes a file that
    // is no longer there.
    std::filesystem::rename(dir.path() / "other", target);
    std::error_code error;
    auto replacement = ReplacementFile::create_beside(target, error);
    ASSERT_FALSE(error);
    // True means an error here: commit refuses because the target is not the one described.
    EXPECT_TRUE(replacement.commit(before));
    // The replacement is still in scope, so this also shows that the refused commit left no file
    // of its own beside the target.
    EXPECT_EQ(dir.tree(), (test::FileTree{{"target", "swapped in"}}));
}

}  // namespace
}  // namespace kit

#include "tests/support/temp_dir.hpp"
#include "util/endian.hpp"
#include "util/failure.hpp"
#include "util/os_error.hpp"
#include "util/read_file.hpp"
#include "util/replacement_file.hpp"
#include "util/write_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kit {
namespace {

using test::read_bytes;
using test::TempDir;

TEST(Endian, ReadsBothByteOrders) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(load_le32(bytes), 0xF4030201u);
    EXPECT_EQ(load_be32(bytes), 0x010203F4u);
}

TEST(ReadFile, ReadsWholeFileAndRefusesWhatIsTooLarge) {
    TempDir dir;
    dir.put("data", "abcdef");
    const std::string path = (dir.path() / "data").string();
    FileData data;
    ASSERT_FALSE(read_file(path, 6, data));
    EXPECT_EQ(std::string(data.span().begin(), data.span().end()), "abcdef");
    EXPECT_EQ(read_file(path, 5, data).value(), EFBIG);
    EXPECT_EQ(read_file((dir.path() / "missing").string(), 100, data).value(), ENOENT);
    EXPECT_EQ(read_file(dir.path().string(), 1 << 20, data).value(), EISDIR);
}

TEST(OsErrorText, HasNoLineBreak) {
    std::string text = os_error_text({ENOENT, std::system_category()});
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(WriteFile, TellsCreateFromWriteFailures) {
    TempDir dir;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_FALSE(write_file((dir.path() / "out").string(), bytes));
    EXPECT_EQ(read_bytes(dir.path() / "out"), "\1\2\3");
    EXPECT_EQ(write_file((dir.path() / "no/out").string(), bytes).failed_step, WriteFileResult::Step::create);
    EXPECT_EQ(write_file("/dev/full", bytes).failed_step, WriteFileResult::Step::write);
}

TEST(Failure, CarriesTheReportTexts) {
    TempDir dir;
    const std::uint8_t bytes[] = {1};
    const std::string missing = (dir.path() / "gone").string();
    try {
        (void)read_input_or_throw(missing);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), missing + ": " + std::strerror(ENOENT));
    }
    try {
        write_output_or_throw(missing + "/x", bytes);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.text(), "Cannot open or create file '" + missing + "/x'");
    }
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
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    FileStatus before;
    ASSERT_FALSE(path_status(target, before));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    {
        std::error_code error;
        auto abandoned = ReplacementFile::create_beside(target, error);
        ASSERT_FALSE(error);
        ASSERT_FALSE(abandoned.write_all(bytes));
    }
    EXPECT_EQ(dir.tree(), (test::FileTree{{"target", "old"}}));

    std::error_code error;
    auto replacement = ReplacementFile::create_beside(target, error);
    ASSERT_FALSE(error);
    ASSERT_FALSE(replacement.write_all(bytes));
    ASSERT_FALSE(replacement.commit(before.mode, before.identity));
    EXPECT_EQ(dir.tree(), (test::FileTree{{"target", "new"}}));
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
    std::filesystem::rename(dir.path() / "other", target);
    std::error_code error;
    auto replacement = ReplacementFile::create_beside(target, error);
    ASSERT_FALSE(error);
    EXPECT_TRUE(replacement.commit(before.mode, before.identity));
    EXPECT_EQ(dir.tree(), (test::FileTree{{"target", "swapped in"}}));
}

}  // namespace
}  // namespace kit

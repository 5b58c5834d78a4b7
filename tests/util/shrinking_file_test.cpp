#include "tests/support/temp_dir.hpp"
#include "util/read_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

namespace kit {
namespace {

using test::TempDir;

// Bytes of no short period, so that a read from the wrong place shows.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Whether the bytes read are where `bytes` begins.
bool begins(const std::string& bytes, const FileData& data) {
    return data.size <= bytes.size() &&
           std::equal(data.span().begin(), data.span().end(), bytes.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// A file cut short while it is read, in mid-page: one read at once, and one
// large enough to be read in parts by threads of their own. Whenever the cut
// comes, the read ends without a crash, with either the whole file as it was
// when opened or as it was cut, or with an error; never with a byte from past
// the end the file had.
TEST(ReadFile, SurvivesAFileCutShortWhileItIsRead) {
    constexpr std::size_t cut = (1 << 20) + 123;
    for (const std::size_t size : {std::size_t{12} << 20, std::size_t{40} << 20}) {
        const std::string bytes = pattern(size);
        TempDir dir;
        const std::filesystem::path path = dir.path() / "shrinking";
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(testing::Message() << size << " bytes, round " << round);
            dir.put("shrinking", bytes);
            std::atomic<bool> reading = false;
            std::thread cutter([&] {
                while (!reading) std::this_thread::yield();
                std::error_code ignored;  // a system that does not let an open file shrink only reads it whole
                std::filesystem::resize_file(path, cut, ignored);
            });
            reading = true;
            FileData data;
            const std::error_code error = read_file(path.string(), size, data);
            cutter.join();
            if (error) {
                EXPECT_EQ(error, std::errc::io_error);
                EXPECT_EQ(data.bytes, nullptr);
            } else {
                ASSERT_TRUE(data.size == size || data.size == cut) << data.size;
                EXPECT_TRUE(begins(bytes, data));
            }
        }
    }
}

// Read in parts, every byte lands in its place: a part read to the wrong offset, or one left out, shows.
TEST(ReadFile, ReadsALargeFileInPartsExactly) {
    for (const std::size_t size : {std::size_t{16} << 20, (std::size_t{33} << 20) + 4097}) {
        SCOPED_TRACE(size);
        const std::string bytes = pattern(size);
        TempDir dir;
        dir.put("large", bytes);
        FileData data;
        ASSERT_FALSE(read_file((dir.path() / "large").string(), size, data));
        ASSERT_EQ(data.size, size);
        EXPECT_TRUE(begins(bytes, data));
    }
}

}  // namespace
}  // namespace kit

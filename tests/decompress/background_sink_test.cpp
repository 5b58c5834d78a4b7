// The sink that writes a large output on a thread of its own: every byte
// reaches the file in order, whatever sizes the writes come in, and a
// failure of any write is reported.
#include "stream_file/background_sink.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::test {
namespace {

constexpr std::size_t mib = 1 << 20;

// Bytes that show one written out of place or twice.
std::vector<std::uint8_t> counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST(BackgroundSink, WritesEveryByteInOrderWhateverTheWriteSizes) {
    const std::vector<std::vector<std::size_t>> runs = {
        {},
        {1},
        {mib},
        {mib - 1, 1, mib + 1},
        {65536, 65536, 3 * mib + 7, 5},
        {2 * mib, 0, mib / 2},
    };
    for (const auto& sizes : runs) {
        SCOPED_TRACE(::testing::PrintToString(sizes));
        std::size_t total = 0;
        for (const std::size_t size : sizes) total += size;
        const std::vector<std::uint8_t> bytes = counting(total);
        TempDir dir;
        const std::string path = (dir.path() / "out").string();
        std::error_code error;
        File file = File::create(path, error);
        ASSERT_FALSE(error);
        {
            BackgroundSink sink(file);
            std::size_t at = 0;
            for (const std::size_t size : sizes) {
                ASSERT_FALSE(sink.write({bytes.data() + at, size}));
                at += size;
            }
            ASSERT_FALSE(sink.finish());
        }
        ASSERT_FALSE(file.close());
        EXPECT_EQ(read_bytes(path), std::string(bytes.begin(), bytes.end()));
    }
}

// A file opened for reading only refuses every write: the failure shows at the end at the latest, whether or
// not a later write saw it first.
TEST(BackgroundSink, ReportsAFailedWrite) {
    for (const std::size_t writes : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        SCOPED_TRACE(writes);
        TempDir dir;
        dir.put("in", "");
        std::error_code error;
        File file = File::open_read((dir.path() / "in").string(), error);
        ASSERT_FALSE(error);
        const std::vector<std::uint8_t> bytes = counting(writes * 65536);
        BackgroundSink sink(file);
        for (std::size_t at = 0; at < bytes.size(); at += 65536) (void)sink.write({bytes.data() + at, 65536});
        EXPECT_TRUE(sink.finish());
    }
}

}  // namespace
}  // namespace kit::test

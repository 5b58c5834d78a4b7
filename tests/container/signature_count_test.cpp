#include "container/signature_count.hpp"
#include "container/split.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace kit {
namespace {

// 64 MiB, large enough to be read in parts at once where the system allows it, with signatures that straddle
// the ends of every quarter and its blocks, or begin just before or at them: each is counted once, and the
// first is where the whole search finds it.
TEST(SignatureCount, CountsWhatTheWholeSearchFinds) {
    constexpr std::size_t size = 64 << 20;
    std::string bytes(size, 'x');
    for (std::size_t quarter = 1; quarter < 4; ++quarter) {
        const std::size_t end = size / 4 * quarter;
        for (const std::size_t at : {end - 9, end - 3, end + 2}) bytes.replace(at, 4, "Lzs1");
    }
    bytes.replace(1000, 4, "Lzs1");
    bytes.replace((256 << 10) - 1, 4, "Lzs1");
    bytes.replace(size - 4, 4, "Lzs1");
    const std::span<const std::uint8_t> whole(reinterpret_cast<const std::uint8_t*>(bytes.data()), size);
    std::uint64_t expected = 0;
    for (auto piece = find_piece(whole, 0); piece; piece = find_piece(whole, piece->end())) ++expected;
    ASSERT_EQ(expected, 12u);

    test::TempDir dir;
    dir.put("c", bytes);
    std::error_code error;
    File file = File::open_read((dir.path() / "c").string(), error);
    ASSERT_FALSE(error);
    SignatureCount count;
    ASSERT_FALSE(count_signatures(file, size, count));
    ASSERT_EQ(count.starts.size(), expected);
    EXPECT_EQ(count.starts.front(), 1000u);
    EXPECT_TRUE(std::is_sorted(count.starts.begin(), count.starts.end()));
    // A file shorter than it was taken to be: the count fails.
    EXPECT_EQ(count_signatures(file, size + 1, count), std::errc::io_error);
}

}  // namespace
}  // namespace kit

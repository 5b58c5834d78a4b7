#include "container/signature_scan.hpp"
#include "container/split.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit {
namespace {

std::vector<std::uint64_t> positions_in_whole(const std::string& text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<std::uint64_t> positions;
    for (auto piece = find_piece(bytes, 0); piece; piece = find_piece(bytes, piece->end())) {
        positions.push_back(piece->start);
    }
    return positions;
}

std::vector<std::uint64_t> positions_in_blocks(const std::string& text, std::size_t block) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    SignatureScan scan;
    std::vector<std::uint64_t> positions;
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        scan.feed(bytes.subspan(at, std::min(block, bytes.size() - at)),
                  [&](std::uint64_t position) { positions.push_back(position); });
    }
    return positions;
}

// A signature at every offset modulo 64, fed in blocks of every size from 1 byte on: each is found once, where the
// search over the whole finds it, whichever blocks it straddles; so are two that follow one another at once, and
// the near misses around them are none.
TEST(SignatureScan, FindsWhatTheWholeSearchFinds) {
    for (std::size_t offset = 0; offset < 64; ++offset) {
        const std::string text = std::string(offset, 'L') + "Lzs1" + "LzsLz" + "Lzs1Lzs1" + std::string(offset % 7, 'z');
        const auto expected = positions_in_whole(text);
        ASSERT_EQ(expected.size(), 3u);
        for (std::size_t block = 1; block <= 70; ++block) {
            EXPECT_EQ(positions_in_blocks(text, block), expected) << "offset " << offset << ", blocks of " << block;
        }
    }
}

TEST(SignatureScan, EmptyBlocksChangeNothing) {
    SignatureScan scan;
    std::vector<std::uint64_t> positions;
    const auto found = [&](std::uint64_t position) { positions.push_back(position); };
    const std::string halves[] = {"xLz", "", "s1", "", "Lzs1"};
    for (const std::string& half : halves) {
        scan.feed({reinterpret_cast<const std::uint8_t*>(half.data()), half.size()}, found);
    }
    EXPECT_EQ(positions, (std::vector<std::uint64_t>{1, 5}));
}

}  // namespace
}  // namespace kit

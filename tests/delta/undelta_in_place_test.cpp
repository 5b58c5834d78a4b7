#include "delta/undelta_in_place.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <span>
#include <vector>

namespace kit {
namespace {

std::vector<std::uint8_t> running_sums_bytewise(std::vector<std::uint8_t> bytes) {
    for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(bytes[i] + bytes[i - 1]);
    return bytes;
}

std::vector<std::uint8_t> undelta_copy(std::vector<std::uint8_t> bytes) {
    undelta_in_place(bytes);
    return bytes;
}

// Lengths around the word size and its multiples, and long runs where the sums wrap many times.
const std::vector<std::size_t> lengths = [] {
    std::vector<std::size_t> result;
    for (std::size_t length = 0; length <= 40; ++length) result.push_back(length);
    result.insert(result.end(), {63, 64, 65, 255, 256, 257, 4093, 65536, 100003});
    return result;
}();

TEST(UndeltaInPlace, MatchesBytewiseSumsOnRandomData) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length : lengths) {
        std::vector<std::uint8_t> bytes(length);
        for (std::uint8_t& value : bytes) value = static_cast<std::uint8_t>(byte(random));
        EXPECT_EQ(undelta_copy(bytes), running_sums_bytewise(bytes)) << "length " << length;
    }
}

// All bytes at their largest give the largest sums inside a word, where a carry between lanes would show.
TEST(UndeltaInPlace, MatchesBytewiseSumsOnExtremeBytes) {
    for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        for (std::size_t length : lengths) {
            std::vector<std::uint8_t> bytes(length, static_cast<std::uint8_t>(value));
            EXPECT_EQ(undelta_copy(bytes), running_sums_bytewise(bytes)) << "value " << value << " length " << length;
        }
    }
}

// Words may start anywhere in memory, and the last one may not reach past the span.
TEST(UndeltaInPlace, DecodesOnlyItsOwnSpanWhereverItStarts) {
    const std::vector<std::uint8_t> buffer(100, 0x01);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        std::vector<std::uint8_t> decoded = buffer;
        undelta_in_place(std::span(decoded).subspan(offset, 67));
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            const bool inside = i >= offset && i < offset + 67;
            ASSERT_EQ(decoded[i], inside ? i - offset + 1 : 1) << "offset " << offset << " byte " << i;
        }
    }
}

}  // namespace
}  // namespace kit

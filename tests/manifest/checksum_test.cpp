/*
 * Holds the checksum to its value for no input, to a different result after a small change, to the
 * same result in blocks as in one call, and to a hexadecimal form that reads back only when it is
 * exact. `checksum_of` is the measure for `ChecksumState`, and `to_hex` for `checksum_from_hex`.
 */
#include "checksum/checksum.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kit {
namespace {

std::span<const std::uint8_t> span_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Checksum, OfNothingIsXxh3sOwn) {
    // The value xxHash's own tools give for an empty input: the hash is the library's, not one of ours.
    EXPECT_EQ(to_hex(checksum_of({})), "99aa06d3014798d86001c324468d497f");
}

TEST(Checksum, TellsOneChangedByteAndOneMoreByte) {
    const Checksum base = checksum_of(span_of("the same bytes"));
    EXPECT_NE(checksum_of(span_of("the same bytez")), base);
    EXPECT_NE(checksum_of(span_of("the same bytes ")), base);
    EXPECT_EQ(checksum_of(span_of("the same bytes")), base);
}

TEST(Checksum, AddedInBlocksIsTheChecksumOfTheWhole) {
    std::vector<std::uint8_t> bytes(100000);
    // k * 7 alone would repeat every 256 bytes; k / 251 shifts the pattern as it goes, so that
    // blocks at different places differ.
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    // 63 does not divide 100000: 1587 blocks take 99981 bytes and the last has 19, to which the
    // min below cuts it.
    for (const std::size_t block : {std::size_t{1}, std::size_t{63}, std::size_t{4096}, bytes.size()}) {
        ChecksumState state;
        for (std::size_t at = 0; at < bytes.size(); at += block) {
            state.add(std::span(bytes).subspan(at, std::min(block, bytes.size() - at)));
        }
        EXPECT_EQ(state.value(), checksum_of(bytes)) << "blocks of " << block;
    }
}

TEST(Checksum, HexGoesBothWaysAndOnlyItsOwnFormReadsBack) {
    const Checksum checksum{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
    EXPECT_EQ(to_hex(checksum), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(checksum_from_hex(to_hex(checksum)), checksum);
    // In turn: capitals, 31 digits, 33 digits, and a last character that is no hexadecimal digit.
    EXPECT_FALSE(checksum_from_hex("0123456789ABCDEFfedcba9876543210"));
    EXPECT_FALSE(checksum_from_hex("0123456789abcdeffedcba987654321"));
    EXPECT_FALSE(checksum_from_hex("0123456789abcdeffedcba98765432100"));
    EXPECT_FALSE(checksum_from_hex("0123456789abcdeffedcba987654321g"));
}

}  // namespace
}  // namespace kit

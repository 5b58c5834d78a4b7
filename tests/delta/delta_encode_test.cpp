/*
 * Checks delta_encode against fixed bytes, then together with undelta_in_place: the value returned
 * for one stretch goes in as the byte before the next, so that the pieces decode as one whole.
 */
#include "delta/delta_encode.hpp"
#include "delta/undelta_in_place.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kit {
namespace {

TEST(DeltaEncode, KeepsTheFirstByteAndSubtractsTheOneBefore) {
    const std::vector<std::uint8_t> in = {0x10, 0x11, 0x13, 0x00, 0xFF};
    std::vector<std::uint8_t> out(in.size());
    // The last input byte comes back, ready for a following stretch. In the output, 0x00 - 0x13
    // wraps to 0xED.
    EXPECT_EQ(delta_encode(in, 0, out), 0xFF);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x10, 0x01, 0x02, 0xED, 0xFF}));
}

// Coded in stretches of every length, each carrying the byte before it, then decoded whole: the input again.
TEST(DeltaEncode, StretchesJoinIntoWhatUndeltaDecodes) {
    std::vector<std::uint8_t> in(300);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * i * 7 + 3);
    for (std::size_t stretch = 1; stretch <= 17; ++stretch) {
        std::vector<std::uint8_t> out(in.size());
        std::uint8_t previous = 0;
        for (std::size_t at = 0; at < in.size(); at += stretch) {
            // The last stretch may be shorter: with 17, it is cut to 11 of the 300 bytes.
            const std::size_t length = std::min(stretch, in.size() - at);
            previous = delta_encode(std::span(in).subspan(at, length), previous, std::span(out).subspan(at, length));
        }
        undelta_in_place(out);
        EXPECT_EQ(out, in) << "stretches of " << stretch;
    }
}

}  // namespace
}  // namespace kit

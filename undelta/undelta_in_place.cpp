#include "undelta/undelta_in_place.hpp"

#include <cstddef>

namespace kit {
namespace {

// The low byte of each 16-bit lane of a word.
constexpr std::uint64_t lane_low_bytes = 0x00FF00FF00FF00FF;
// Multiplying by this adds each 16-bit lane to every lane above it.
constexpr std::uint64_t lane_ones = 0x0001000100010001;

// Byte i of memory is lane i of the word on every host; compilers turn these into single moves.
std::uint64_t load_le64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    return word;
}

void store_le64(std::uint8_t* bytes, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

// The running sums of the eight bytes of `word`, each plus `carry`, modulo 256.
// The even and the odd bytes are summed apart in 16-bit lanes, where even the
// sum of all eight bytes and the carry cannot reach the lane above.
std::uint64_t running_sums(std::uint64_t word, std::uint8_t carry) {
    const std::uint64_t even_sums = (word & lane_low_bytes) * lane_ones + carry * lane_ones;
    const std::uint64_t odd_sums = (word >> 8 & lane_low_bytes) * lane_ones;
    // Byte 2k takes the odd bytes below it, byte 2k+1 the odd bytes up to itself.
    const std::uint64_t at_even = even_sums + (odd_sums << 16);
    const std::uint64_t at_odd = even_sums + odd_sums;
    return (at_even & lane_low_bytes) | (at_odd & lane_low_bytes) << 8;
}

// The sum of the eight bytes of `word` modulo 256.
std::uint8_t byte_sum(std::uint64_t word) {
    const std::uint64_t pairs = (word & lane_low_bytes) + (word >> 8 & lane_low_bytes);
    return static_cast<std::uint8_t>(pairs * lane_ones >> 48);
}

}  // namespace

void undelta_in_place(std::span<std::uint8_t> bytes) {
    // The carry into each word comes from the words' own sums, not from the decoded
    // words, so that decoding one word need not wait for the one before it.
    std::uint8_t carry = 0;
    std::size_t i = 0;
    for (; bytes.size() - i >= 8; i += 8) {
        const std::uint64_t word = load_le64(&bytes[i]);
        store_le64(&bytes[i], running_sums(word, carry));
        carry = static_cast<std::uint8_t>(carry + byte_sum(word));
    }
    for (; i < bytes.size(); ++i) {
        carry = static_cast<std::uint8_t>(carry + bytes[i]);
        bytes[i] = carry;
    }
}

}  // namespace kit

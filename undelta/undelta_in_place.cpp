#include "undelta/undelta_in_place.hpp"

#include <cstddef>

namespace kit {
namespace {

// The low byte of each 16-bit lane of a word.
constexpr std::uint64_t lane_low_bytes = 0x00FF00FF00FF00FF;
// Multiplying by this adds each 16-bit lane into every lane above it.
constexpr std::uint64_t lane_ones = 0x0001000100010001;

// Byte i of memory is byte i of the word on every host; compilers make single moves of these.
std::uint64_t load_le64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    return word;
}

void store_le64(std::uint8_t* bytes, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

void undelta_in_place(std::span<std::uint8_t> bytes) {
    std::uint8_t carry = 0;  // the sum of all bytes before the current one
    std::size_t i = 0;
    // Eight bytes a step, as four byte pairs in 16-bit lanes: even the sum of all eight and the carry stays
    // below 65536, so no lane spills into the next. The sum up to the odd byte of pair k is the sum of the
    // pairs up to k; the even byte's is that less the odd byte.
    for (; bytes.size() - i >= 8; i += 8) {
        const std::uint64_t word = load_le64(&bytes[i]);
        const std::uint64_t odd = word >> 8 & lane_low_bytes;
        const std::uint64_t pair_sums = ((word & lane_low_bytes) + odd) * lane_ones;
        const std::uint64_t at_odd = pair_sums + carry * lane_ones;
        const std::uint64_t at_even = at_odd - odd;
        store_le64(&bytes[i], (at_even & lane_low_bytes) | (at_odd & lane_low_bytes) << 8);
        // Taken from the sums without the carry, so that the next step need not wait for this one.
        carry = static_cast<std::uint8_t>(carry + (pair_sums >> 48));
    }
    for (; i < bytes.size(); ++i) {
        carry = static_cast<std::uint8_t>(carry + bytes[i]);
        bytes[i] = carry;
    }
}

}  // namespace kit

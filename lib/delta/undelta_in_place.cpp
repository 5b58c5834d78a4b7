#include "delta/undelta_in_place.hpp"

#include <cstddef>
#include <cstring>
#include <utility>

namespace kit {
namespace {

// Sixteen bytes as one value of the machine's vector registers; the compiler
// picks the instructions (SSE2 on x86-64).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// Every byte plus the `lanes` bytes before it in the vector, as a shift of the vector by whole bytes.
template <int lanes>
Bytes16 add_shifted(Bytes16 bytes) {
    constexpr Bytes16 zero{};
    return bytes + [&]<int... lane>(std::integer_sequence<int, lane...>) {
        // Lane i takes byte i - lanes, or a zero from below the vector.
        return __builtin_shufflevector(zero, bytes, (lane < lanes ? lane : lane + 16 - lanes)...);
    }(std::make_integer_sequence<int, 16>{});
}

}  // namespace

void undelta_in_place(std::span<std::uint8_t> bytes) {
    std::size_t i = 0;
    // Each step sums 16 bytes in four doublings of the distance added in,
    // then adds the sum of all bytes before them, kept in every lane.
    Bytes16 carry{};
    for (; bytes.size() - i >= 16; i += 16) {
        Bytes16 sums;
        std::memcpy(&sums, &bytes[i], 16);
        sums = add_shifted<8>(add_shifted<4>(add_shifted<2>(add_shifted<1>(sums)))) + carry;
        std::memcpy(&bytes[i], &sums, 16);
        carry = __builtin_shufflevector(sums, sums, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15);
    }
    std::uint8_t sum = carry[0];
    for (; i < bytes.size(); ++i) {
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
        bytes[i] = sum;
    }
}

}  // namespace kit

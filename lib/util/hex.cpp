/*
 * Turns bytes into hexadecimal text and back. Decoding is strict: an odd length or a character
 * outside 0-9 and a-f, upper case included, gives nothing, while empty text gives empty bytes.
 */
#include "util/hex.hpp"

namespace kit {
namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string hex_of_bytes(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // A plain char may be signed, and a negative value would index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

std::optional<std::string> bytes_of_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t k = 0; k < hex.size(); k += 2) {
        const int high = digit_value(hex[k]);
        const int low = digit_value(hex[k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "4a", 4 << 4 | 10 gives 74.
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

}  // namespace kit

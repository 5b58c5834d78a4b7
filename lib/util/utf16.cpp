/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, each direction decoding a
 * sequence and appending it in the other form. Neither direction reports an error. A lone
 * surrogate passes both ways, so such UTF-16 comes back unchanged, while bytes that are not UTF-8
 * become U+FFFD and are lost.
 */
#include "util/utf16.hpp"

#include <cstdint>

namespace kit {
namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(std::string& text, char32_t code) {
    auto put = [&](char32_t byte) { text.push_back(static_cast<char>(byte)); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | code >> 6);
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | code >> 12);
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | code >> 18);
        put(0x80 | (code >> 12 & 0x3F));
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

void append_utf16(std::wstring& text, char32_t code) {
    if (code < 0x10000) {
        text.push_back(static_cast<wchar_t>(code));
    } else {
        // U+1F600 leaves 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten, 0x200, give
        // 0xDE00.
        code -= 0x10000;
        text.push_back(static_cast<wchar_t>(0xD800 | code >> 10));
        text.push_back(static_cast<wchar_t>(0xDC00 | (code & 0x3FF)));
    }
}

// The code point of the sequence at the start of `text` and its length in
// bytes, or a length of 0 when it is not UTF-8. A surrogate passes.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // `text` must not be empty, which the loop in to_utf16 ensures.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || text.size() < length) return {0, 0};
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms and code points beyond U+10FFFF.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF) return {0, 0};
    return {code, length};
}

}  // namespace

std::string to_utf8(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = static_cast<char16_t>(text[i]);
        if (is_high_surrogate(code) && i + 1 < text.size() && is_low_surrogate(static_cast<char16_t>(text[i + 1]))) {
            // The increment consumes the low half too, so that it is not encoded again.
            code = 0x10000 + ((code - 0xD800) << 10 | (static_cast<char16_t>(text[++i]) - 0xDC00u));
        }
        append_utf8(result, code);
    }
    return result;
}

std::wstring to_utf16(std::string_view text) {
    std::wstring result;
    result.reserve(text.size());
    while (!text.empty()) {
        auto [code, length] = decode_utf8(text);
        append_utf16(result, length == 0 ? U'\uFFFD' : code);
        // Skipping one byte keeps the loop advancing and loses no valid text after it: E2 82 41
        // gives U+FFFD twice, then 'A'.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return result;
}

}  // namespace kit

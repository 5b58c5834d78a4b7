/*
 * Checks the conversions between UTF-16 and UTF-8 against tables of pairs: well-formed text and
 * lone surrogates must go both ways without loss, while malformed UTF-8 is tried only on its way
 * to UTF-16, since replacement characters cannot lead back to the bytes they stand for.
 */
#include "util/utf16.hpp"

#include <gtest/gtest.h>

namespace kit {
namespace {

struct Conversion {
    std::wstring utf16;
    std::string utf8;
};

// Both ways, unchanged: every length of sequence, and surrogates that pair with nothing.
TEST(Utf16, ConvertsBothWaysAndBack) {
    const Conversion conversions[] = {
        {L"", ""},
        {L"BGM00.ZMD", "BGM00.ZMD"},
        {L"caf\u00E9 \u66F2 \U0001F3B5", "caf\xC3\xA9 \xE6\x9B\xB2 \xF0\x9F\x8E\xB5"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::wstring{L'a', wchar_t(0xD800)}, "a\xED\xA0\x80"},
        {std::wstring{wchar_t(0xDFFF), L'b'}, "\xED\xBF\xBF" "b"},
        {std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},  // the wrong order
    };
    for (const auto& [utf16, utf8] : conversions) {
        EXPECT_EQ(to_utf8(utf16), utf8);
        EXPECT_EQ(to_utf16(utf8), utf16);
    }
}

// A bad sequence gives one U+FFFD per byte, not one for the whole: E0 80 AF becomes three, since
// 80 and AF begin nothing either. Decoding picks up again at the next good byte, so 80 C3 A9 still
// yields its é.
TEST(Utf16, ReplacesEachByteThatBeginsNoSequence) {
    const Conversion conversions[] = {
        {L"\uFFFDx", "\xFFx"},
        {L"\uFFFD\uFFFD", "\xC0\x80"},                   // overlong
        {L"\uFFFD\uFFFD\uFFFD", "\xE0\x80\xAF"},         // overlong
        {L"\uFFFD\uFFFD", "\xE6\x9B"},                   // cut short
        {L"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"},  // beyond U+10FFFF
        {L"\uFFFD\u00E9", "\x80\xC3\xA9"},
    };
    for (const auto& [utf16, utf8] : conversions) EXPECT_EQ(to_utf16(utf8), utf16) << testing::PrintToString(utf8);
}

}  // namespace
}  // namespace kit

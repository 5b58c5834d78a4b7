/*
 * Checks where valid_utf8_prefix stops and that is_valid_utf8 agrees with it. Each case gives a
 * text and the length of its valid prefix, and that one number yields both expectations.
 */
#include "archive/utf8.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
namespace {

struct Utf8Case {
    const char* what;
    // Made from a plain literal, which would end at a zero byte; no case holds one.
    std::string text;
    std::size_t valid;  // the length of the valid prefix
};

// The sequences sit on both sides of each limit: lowest and highest of a length, then overlong
// forms, surrogates and values too large. A sequence counts whole or not at all, so "a" and two
// bytes of a three-byte sequence give 1, while the mixed text gives 1 + 2 + 3 + 4 + 1 = 11.
const Utf8Case cases[] = {
    {"empty", "", 0},
    {"ascii", "name.bin", 8},
    {"two bytes, lowest", "\xC2\x80", 2},
    {"two bytes, highest", "\xDF\xBF", 2},
    {"three bytes, lowest", "\xE0\xA0\x80", 3},
    {"three bytes, last before the surrogates", "\xED\x9F\xBF", 3},
    {"three bytes, first after the surrogates", "\xEE\x80\x80", 3},
    {"three bytes, highest", "\xEF\xBF\xBF", 3},
    {"four bytes, lowest", "\xF0\x90\x80\x80", 4},
    {"four bytes, middle", "\xF3\xBF\xBF\xBF", 4},
    {"four bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
    {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 11},
    {"overlong two bytes", "\xC0\x80", 0},
    {"overlong two bytes, highest", "\xC1\xBF", 0},
    {"overlong three bytes", "\xE0\x80\x80", 0},
    {"overlong three bytes, highest", "\xE0\x9F\xBF", 0},
    {"overlong four bytes", "\xF0\x80\x80\x80", 0},
    {"overlong four bytes, highest", "\xF0\x8F\xBF\xBF", 0},
    {"first surrogate", "\xED\xA0\x80", 0},
    {"last surrogate", "\xED\xBF\xBF", 0},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"lead F5", "\xF5\x80\x80\x80", 0},
    {"lead F8", "\xF8\x88\x80\x80\x80", 0},
    {"lead FF", "ab\xFF", 2},
    {"stray continuation byte", "ab\x80z", 2},
    {"stray last continuation byte", "\xBF", 0},
    {"truncated two bytes", "a\xC3", 1},
    {"truncated three bytes", "a\xE2\x82", 1},
    {"truncated four bytes", "\xF0\x9F\x98", 0},
    {"second byte not a continuation", "\xE2\x28\xA1", 0},
    {"third byte not a continuation", "\xE2\x82\x28", 0},
    {"fourth byte not a continuation", "ok\xF0\x9F\x98\x28", 2},
    {"invalid after a valid sequence", "\xC3\xA9\xC3", 2},
};

TEST(ValidUtf8Prefix, StopsAtTheFirstInvalidSequence) {
    for (const Utf8Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Exactly as large as the text, with no terminating zero, so that a read past it is a read past the allocation.
        const std::vector<char> exact(test.text.begin(), test.text.end());
        // For the empty case data() may be null, which a view of length zero allows.
        const std::string_view text(exact.data(), exact.size());
        EXPECT_EQ(valid_utf8_prefix(text), test.valid);
        // Valid means that the prefix is the whole text: 2 of 3 bytes for "lead FF" is not, 0 of 0
        // is.
        EXPECT_EQ(is_valid_utf8(text), test.valid == text.size());
    }
}

}  // namespace
}  // namespace kit

// mlcut's UTF-8 check on arbitrary bytes against a decoder written as
// plainly as RFC 3629 reads: one code point at a time, from its lead byte.
#include "archive/utf8.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The length of the sequence starting at `at`, or 0 when it is not well formed.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    std::uint32_t code_point;
    if (lead < 0x80) return 1;
    if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        code_point = lead & 0x07u;
    } else {
        return 0;  // a continuation byte, or a lead byte of a form RFC 3629 dropped
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if ((byte & 0xC0) != 0x80) return 0;
        code_point = code_point << 6 | (byte & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < least[length]) return 0;  // overlong
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;  // a surrogate
    if (code_point > 0x10FFFF) return 0;
    return length;
}

std::size_t plain_valid_prefix(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) break;
        at += length;
    }
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t prefix = kit::valid_utf8_prefix(text);
    if (prefix != plain_valid_prefix(text) || kit::is_valid_utf8(text) != (prefix == size)) {
        std::fprintf(stderr, "utf8: valid prefix %zu, the plain decoder's %zu\n", prefix, plain_valid_prefix(text));
        std::abort();
    }
    return 0;
}

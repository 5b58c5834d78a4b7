#include "archive/utf8.hpp"

#include <cstdint>

namespace kit {
namespace {

// What a lead byte asks of the bytes after it. Only the second byte's range varies: that is where overlong
// forms (after E0 and F0), surrogates (after ED) and code points above U+10FFFF (after F4) are shut out.
struct SequenceForm {
    std::size_t length;
    std::uint8_t second_low;
    std::uint8_t second_high;
};

constexpr SequenceForm no_sequence = {0, 0, 0};

constexpr SequenceForm sequence_form(std::uint8_t lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead < 0xC2) return no_sequence;  // a continuation byte, or the overlong C0 and C1
    if (lead < 0xE0) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead < 0xF0) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead < 0xF4) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return no_sequence;
}

// The length of the well-formed sequence that `rest` begins with, 0 when it begins none.
std::size_t sequence_length(std::string_view rest) {
    auto byte = [rest](std::size_t index) { return static_cast<std::uint8_t>(rest[index]); };
    const SequenceForm form = sequence_form(byte(0));
    if (form.length <= 1) return form.length;
    if (rest.size() < form.length) return 0;
    if (byte(1) < form.second_low || byte(1) > form.second_high) return 0;
    for (std::size_t index = 2; index < form.length; ++index) {
        if ((byte(index) & 0xC0) != 0x80) return 0;
    }
    return form.length;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view text) {
    std::size_t valid = 0;
    while (valid < text.size()) {
        const std::size_t length = sequence_length(text.substr(valid));
        if (length == 0) break;
        valid += length;
    }
    return valid;
}

}  // namespace kit

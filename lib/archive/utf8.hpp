#pragma once

#include <cstddef>
#include <string_view>

namespace kit {

// The length of the longest prefix of `text` made of whole, well-formed UTF-8 sequences (RFC 3629): no
// overlong form, no surrogate, nothing above U+10FFFF. It equals text.size() when all of `text` is valid,
// and otherwise points at the first byte of the first sequence that is not.
[[nodiscard]] std::size_t valid_utf8_prefix(std::string_view text);

[[nodiscard]] inline bool is_valid_utf8(std::string_view text) { return valid_utf8_prefix(text) == text.size(); }

}  // namespace kit

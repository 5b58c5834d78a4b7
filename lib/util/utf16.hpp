#pragma once

#include <string>
#include <string_view>

namespace kit {

// Windows names files and arguments in UTF-16, the kit in UTF-8. An unpaired
// surrogate, which no valid UTF-16 holds, travels both ways as the three bytes
// it would have as a character (ED A0 80 for U+D800): they are not valid UTF-8
// either, so the name is reported as invalid, yet it still reaches the file it
// names. Other bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string to_utf8(std::wstring_view text);
[[nodiscard]] std::wstring to_utf16(std::string_view text);

}  // namespace kit

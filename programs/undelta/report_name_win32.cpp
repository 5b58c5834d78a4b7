/*
 * Takes a name from UTF-8 through UTF-16 to code page 932, and gives back the original bytes
 * whenever a step fails or a character has no form there.
 */
#include "undelta/report_name.hpp"

#include "util/utf16.hpp"

#include <windows.h>

namespace kit {
namespace {

constexpr UINT shift_jis = 932;

}  // namespace

std::string report_name(const std::string& name) {
    const std::wstring wide = to_utf16(name);
    // A name that is not UTF-8 has no characters to convert.
    if (wide.empty() || to_utf8(wide) != name) return name;
    const int length = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    // This first call only measures, with no buffer; no terminating zero is counted, as the length
    // is passed.
    const int size = ::WideCharToMultiByte(shift_jis, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                           nullptr, &used_default);
    if (size <= 0 || used_default) return name;
    std::string converted(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(shift_jis, WC_NO_BEST_FIT_CHARS, wide.data(), length, converted.data(), size,
                              nullptr, &used_default) != size || used_default) {
        return name;
    }
    return converted;
}

}  // namespace kit

/*
 * Asks Windows for the text of a system error and hands it on as UTF-8; an error of another
 * category, or a lookup that fails, falls back to the error's own message().
 */
#include "util/os_error.hpp"

#include "util/utf16.hpp"

#include <memory>
#include <string_view>

#include <windows.h>

namespace kit {
namespace {

struct LocalFreer {
    void operator()(wchar_t* memory) const { ::LocalFree(memory); }
};

}  // namespace

std::string os_error_text(std::error_code error) {
    // The kit's own conditions (a file too large for it, say) have no system text.
    if (error.category() != std::system_category()) return error.message();
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Owned before the length is looked at, so that every return below gives the buffer back
    // through LocalFree.
    std::unique_ptr<wchar_t, LocalFreer> owner(buffer);
    if (length == 0) return error.message();
    std::wstring_view text(buffer, length);
    while (text.ends_with(L'\n') || text.ends_with(L'\r')) text.remove_suffix(1);
    return to_utf8(text);
}

}  // namespace kit

/*
 * Finds the path of the file behind a name by opening it and asking the handle for its final path.
 * A name without a reparse point is returned unchanged and never opened.
 */
#include "util/followed_path.hpp"

#include "util/utf16.hpp"

#include <windows.h>

namespace kit {
namespace {

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

}  // namespace

std::error_code followed_path(const std::string& name, std::string& path) {
    const std::wstring wide = to_utf16(name);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        path = name;
        return {};
    }
    // Opened through its links, the file tells its own path.
    HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    std::wstring final_path(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        // A path of 300 characters does not fit the first buffer: the call returns 301, the buffer
        // grows to 301, and the next call returns 300, now without the terminator. A return of 0
        // means failure and also ends the loop.
        length = ::GetFinalPathNameByHandleW(file, final_path.data(), static_cast<DWORD>(final_path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // Too small a buffer gives the size it needs, its terminator included.
        if (length < final_path.size()) break;
        final_path.resize(length);
    }
    // Taken before CloseHandle, which could replace the last error.
    const std::error_code error = length == 0 ? last_error() : std::error_code{};
    ::CloseHandle(file);
    if (error) return error;
    final_path.resize(length);
    path = to_utf8(final_path);
    return {};
}

}  // namespace kit

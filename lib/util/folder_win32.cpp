/*
 * Does the folder work through the wide-character Windows calls, converting paths to UTF-16 on the
 * way in and names back to UTF-8 on the way out. Failures become codes of the system category,
 * apart from a name already taken.
 */
#include "util/folder.hpp"

#include "util/utf16.hpp"

#include <windows.h>

namespace kit {
namespace {

std::error_code result_of(BOOL done) {
    if (done) return {};
    const DWORD error = ::GetLastError();
    // Both codes become the portable file_exists, which the header promises to callers of
    // make_new_folder.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(error), std::system_category()};
}

}  // namespace

std::error_code make_new_folder(const std::string& path) {
    return result_of(::CreateDirectoryW(to_utf16(path).c_str(), nullptr));
}

std::error_code remove_empty_folder(const std::string& path) {
    return result_of(::RemoveDirectoryW(to_utf16(path).c_str()));
}

std::error_code list_folder(const std::string& path, std::vector<std::string>& names) {
    WIN32_FIND_DATAW found;
    // The search takes a pattern, not a folder: "a" is searched as "a\*". It already delivers the
    // first entry, hence the do loop.
    HANDLE search = ::FindFirstFileW(to_utf16(path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return result_of(FALSE);
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(to_utf8(name));
    } while (::FindNextFileW(search, &found));
    // Read before FindClose, which could change it. Running out of files is the normal end.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error == ERROR_NO_MORE_FILES) return {};
    return {static_cast<int>(error), std::system_category()};
}

std::error_code is_link(const std::string& path, bool& link) {
    const DWORD attributes = ::GetFileAttributesW(to_utf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return result_of(FALSE);
    link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return {};
}

}  // namespace kit

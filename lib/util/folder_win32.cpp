#include "util/folder.hpp"

#include "util/utf16.hpp"

#include <windows.h>

namespace kit {
namespace {

std::error_code result_of(BOOL done) {
    if (done) return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(error), std::system_category()};
}

}  // namespace

std::error_code make_new_folder(const std::string& path) {
    return result_of(::CreateDirectoryW(to_utf16(path).c_str(), nullptr));
}

std::error_code remove_empty_folder(const std::string& path) {
    return result_of(::RemoveDirectoryW(to_utf16(path).c_str()));
}

}  // namespace kit

/*
 * Makes, removes, lists and inspects folders through POSIX calls, turning errno into a
 * std::error_code in the system category. The functions share no state.
 */
#include "util/folder.hpp"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {

std::error_code result_of(int result) {
    return result != 0 ? std::error_code{errno, std::system_category()} : std::error_code{};
}

}  // namespace

std::error_code make_new_folder(const std::string& path) { return result_of(::mkdir(path.c_str(), 0777)); }

std::error_code remove_empty_folder(const std::string& path) { return result_of(::rmdir(path.c_str())); }

std::error_code list_folder(const std::string& path, std::vector<std::string>& names) {
    // Closes the folder on every return below; a null pointer is not passed to closedir.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder) return {errno, std::system_category()};
    for (;;) {
        // readdir returns null both at the end and on failure. Clearing errno first is what tells
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) return errno != 0 ? std::error_code{errno, std::system_category()} : std::error_code{};
        const std::string_view name = entry->d_name;
        // Names are added to what the caller's vector already holds.
        if (name != "." && name != "..") names.emplace_back(name);
    }
}

std::error_code is_link(const std::string& path, bool& link) {
    struct stat info {};
    // lstat looks at the link itself, where stat would report on its target.
    if (::lstat(path.c_str(), &info) != 0) return {errno, std::system_category()};
    link = S_ISLNK(info.st_mode);
    return {};
}

}  // namespace kit

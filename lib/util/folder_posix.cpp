#include "util/folder.hpp"

#include <cerrno>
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

}  // namespace kit

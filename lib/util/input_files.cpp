/*
 * Remembers files by identity and compares a path's present identity with those noted. A path
 * whose status cannot be read is neither noted nor found.
 */
#include "util/input_files.hpp"

#include <algorithm>

namespace kit {

void InputFiles::add(const std::string& path) {
    FileStatus status;
    if (!path_status(path, status)) identities_.push_back(status.identity);
}

bool InputFiles::contains(const std::string& path) const {
    FileStatus status;
    return !path_status(path, status) && std::ranges::find(identities_, status.identity) != identities_.end();
}

}  // namespace kit

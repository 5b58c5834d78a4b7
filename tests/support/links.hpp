#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kit::test {

// The links a test can make here, by the type their name shows: a hard link (a regular file) everywhere, a
// symbolic link where that takes no privilege (not on Windows).
inline std::vector<std::filesystem::file_type> link_kinds() {
#ifdef _WIN32
    return {std::filesystem::file_type::regular};
#else
    return {std::filesystem::file_type::regular, std::filesystem::file_type::symlink};
#endif
}

// Makes `link` in `folder` a link of that kind to `target`, a name in the same folder.
inline void make_link(std::filesystem::file_type kind, const std::filesystem::path& folder, const std::string& target,
                      const std::string& link) {
    if (kind == std::filesystem::file_type::symlink) {
        std::filesystem::create_symlink(target, folder / link);
    } else {
        std::filesystem::create_hard_link(folder / target, folder / link);
    }
}

}  // namespace kit::test

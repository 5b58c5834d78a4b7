/*
 * Takes paths apart as plain text, without asking the file system, and makes up random hidden
 * names; which characters end a folder is settled at compile time.
 */
#include "util/path_parts.hpp"

#include <string_view>

namespace kit {
namespace {

// What ends a folder's part of a path: on Windows a drive's colon too ("C:name").
#ifdef _WIN32
constexpr std::string_view folder_ends = "/\\:";
constexpr std::string_view separators = "/\\";
#else
constexpr std::string_view folder_ends = "/";
constexpr std::string_view separators = "/";
#endif

}  // namespace

std::string folder_of(const std::string& path) {
    const std::size_t end = path.find_last_of(folder_ends);
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Without a folder part find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
// name.
std::string_view base_name(std::string_view path) { return path.substr(path.find_last_of(folder_ends) + 1); }

std::string without_trailing_separators(std::string path) {
    while (path.size() > 1 && separators.find(path.back()) != std::string_view::npos) path.pop_back();
    return path;
}

std::string hidden_name(std::mt19937& random) {
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".kit-";
    // sizeof counts the closing null too: the - 1 keeps the index within the 62 letters and
    // digits.
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    return name;
}

}  // namespace kit

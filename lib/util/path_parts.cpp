#include "util/path_parts.hpp"

#include <string_view>

namespace kit {

std::string folder_of(const std::string& path) {
#ifdef _WIN32
    const std::size_t end = path.find_last_of("/\\:");
#else
    const std::size_t end = path.rfind('/');
#endif
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string without_trailing_separators(std::string path) {
#ifdef _WIN32
    constexpr std::string_view separators = "/\\";
#else
    constexpr std::string_view separators = "/";
#endif
    while (path.size() > 1 && separators.find(path.back()) != std::string_view::npos) path.pop_back();
    return path;
}

std::string hidden_name(std::mt19937& random) {
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".kit-";
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    return name;
}

}  // namespace kit

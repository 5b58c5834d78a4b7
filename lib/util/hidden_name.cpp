/*
 * Splits the folder off a path and makes random names that begin with a dot.
 */
#include "util/hidden_name.hpp"

namespace kit {

std::string folder_of(const std::string& path) {
#ifdef _WIN32
    const std::size_t end = path.find_last_of("/\\:");
#else
    const std::size_t end = path.rfind('/');
#endif
    // The separator is kept, so a name can be appended directly: "a/b" gives "a/", and "b" gives
    // an empty string.
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string hidden_name(std::mt19937& random) {
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".kit-";
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    return name;
}

}  // namespace kit

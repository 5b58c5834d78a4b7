#include "manifest/part_file_name.hpp"

#include "archive/member_name.hpp"
#include "archive/utf8.hpp"

namespace kit {
namespace {

// The folder separators, and what Windows refuses in any name: control characters and the wildcard and
// redirection signs.
bool refused_anywhere(char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:<>\"|?*").find(c) != std::string_view::npos;
}

// `name` with every byte that would keep it from being a plain name replaced.
std::string made_plain(std::string_view name) {
    std::string plain;
    while (!name.empty()) {
        const std::size_t valid = valid_utf8_prefix(name);
        for (const char c : name.substr(0, valid)) plain += refused_anywhere(c) ? '_' : c;
        if (valid == name.size()) break;
        plain += '_';
        name.remove_prefix(valid + 1);
    }
    if (!plain.empty() && (plain.back() == '.' || plain.back() == ' ')) plain.back() = '_';
    return plain.empty() ? "_" : plain;
}

}  // namespace

bool is_part_file_name(std::string_view file, std::string_view folder) {
    return !file.empty() && names_plain_file(file, folder);
}

std::string substitute_file_name(std::string_view name, unsigned number) {
    const std::string file = made_plain(name);
    // The extension stays, so that the file opens as what it is; a name that begins with its only dot has none.
    const std::size_t dot = file.rfind('.');
    const std::size_t mark = dot == std::string::npos || dot == 0 ? file.size() : dot;
    return file.substr(0, mark) + "~" + std::to_string(number) + file.substr(mark);
}

}  // namespace kit

/*
 * Decides whether a name can be written as a file directly in a folder.
 */
#include "archive/member_name.hpp"

#include "archive/member_name_system.hpp"
#include "archive/utf8.hpp"

namespace kit {

bool names_plain_file(std::string_view name, std::string_view folder) {
    const bool stays_here = name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
    // The system is asked last, so it only sees valid UTF-8 without separators.
    return is_valid_utf8(name) && stays_here && system_keeps_name(name, folder);
}

}  // namespace kit

/*
 * Accepts a name unless it is a dot entry or holds a slash, backslash or colon.
 */
#include "archive/member_name.hpp"

namespace kit {

bool names_plain_file(std::string_view name) {
    return name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace kit

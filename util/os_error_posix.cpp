/*
 * Gives the C library's text for the error's number, whatever its category.
 */
#include "util/os_error.hpp"

#include <cstring>

namespace kit {

std::string os_error_text(std::error_code error) {
    return std::strerror(error.value());
}

}  // namespace kit

#include "util/os_error.hpp"

#include <cstring>

namespace kit {

std::string os_error_text(std::error_code error) {
    // The kit's own conditions (a file changed meanwhile, say) have no system text.
    if (error.category() != std::system_category() && error.category() != std::generic_category()) {
        return error.message();
    }
    return std::strerror(error.value());
}

}  // namespace kit

#pragma once

#include <string>
#include <system_error>

namespace kit {

// The operating system's own text for a failed file operation, as UTF-8 and
// without the line break some systems end it with.
std::string os_error_text(std::error_code error);

}  // namespace kit

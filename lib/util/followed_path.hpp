#pragma once

#include <string>
#include <system_error>

namespace kit {

// The path of the file that `name` leads to: `name` itself, or, when it is a symbolic link, the file at the end
// of its links, so that replacing that path keeps the link and changes what it leads to.
[[nodiscard]] std::error_code followed_path(const std::string& name, std::string& path);

}  // namespace kit

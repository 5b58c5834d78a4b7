#pragma once

#include <string>
#include <system_error>

namespace kit {

// Makes the folder `path`, as any new folder of the runner's (0777 less the umask), failing with
// std::errc::file_exists when anything, a link included, has the name already.
[[nodiscard]] std::error_code make_new_folder(const std::string& path);
// Removes the folder `path`, which must be empty.
[[nodiscard]] std::error_code remove_empty_folder(const std::string& path);

}  // namespace kit

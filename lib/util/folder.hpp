#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace kit {

// Makes the folder `path`, as any new folder of the runner's (0777 less the umask), failing with
// std::errc::file_exists when anything, a link included, has the name already.
[[nodiscard]] std::error_code make_new_folder(const std::string& path);
// Removes the folder `path`, which must be empty.
[[nodiscard]] std::error_code remove_empty_folder(const std::string& path);

// The names of the entries of the folder `path`, "." and ".." left out, in no order.
[[nodiscard]] std::error_code list_folder(const std::string& path, std::vector<std::string>& names);

// Whether `path` is itself a link (a symbolic link, or on Windows any reparse point), which is not followed.
[[nodiscard]] std::error_code is_link(const std::string& path, bool& link);

}  // namespace kit

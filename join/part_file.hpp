#pragma once

#include "util/file.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kit {

// Reads the plain file at `path`, as path_status found it (`seen`), straight into its place in a result:
// `slot` is exactly as long as the file was. Gives the failure's text ("cannot read: ..." or that the file
// changed since it was looked at), or nothing when every byte is in place.
[[nodiscard]] std::optional<std::string> read_part(const std::string& path, const FileStatus& seen,
                                                   std::span<std::uint8_t> slot);

}  // namespace kit

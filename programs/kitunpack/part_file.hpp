#pragma once

#include "manifest/manifest.hpp"
#include "manifest/source_parts.hpp"
#include "util/file.hpp"

#include <cstdint>
#include <span>
#include <system_error>

namespace kit {

// Writes `part` of `source` to `file`, decoded when it is a clean stream, else as its bytes, and gives what the
// manifest records of it, all but its file's name.
[[nodiscard]] std::error_code write_part(const SourcePart& part, std::span<const std::uint8_t> source, File& file,
                                         ManifestPart& record);

}  // namespace kit

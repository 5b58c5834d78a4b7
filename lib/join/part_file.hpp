#pragma once

#include "util/file.hpp"
#include "util/file_blocks.hpp"
#include "util/refusal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// The text of a joiner's line for a file that cannot be read: "cannot read: " and the system's words, or for
// changed_meanwhile() that it changed while it was read.
[[nodiscard]] std::string cannot_read(std::error_code error);

// Reads the plain file at `path`, as path_status found it (`seen`), through `buffer`, handing each block to `take`.
// Gives the refusal of `path` ("cannot read: ..." or that the file changed since it was looked at: another file,
// size or times), or nothing when every byte it held then, and no other, went to `take`.
[[nodiscard]] std::optional<Refusal> read_part(const std::string& path, const FileStatus& seen,
                                               std::span<std::uint8_t> buffer, const TakeBlock& take);

// Whether the file at `path` is still as path_status found it (`seen`), looked at again just before the result
// its bytes went into takes its place: read_part's refusal for a file that changed since, or nothing.
[[nodiscard]] std::optional<Refusal> part_changed(const std::string& path, const FileStatus& seen);

}  // namespace kit

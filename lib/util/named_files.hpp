#pragma once

#include "util/file.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace kit {

// One name of a run's command line, with the file it names as the run starts.
struct NamedFile {
    std::string name;
    std::error_code error;  // why the name names no file; `status` holds only without it
    FileStatus status;
    std::optional<std::size_t> earlier;  // the first earlier name of the same file, by any path or link
};

// Looks every name up before any file is read or replaced: a replaced file is a new file, so a second name of
// one already done could no longer be told from a file of its own.
[[nodiscard]] std::vector<NamedFile> tell_apart(std::span<const std::string> names);

}  // namespace kit

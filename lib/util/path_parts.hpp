#pragma once

#include <random>
#include <string>
#include <string_view>

namespace kit {

// The folder part of `path`, separator included; empty for a name in the current directory.
[[nodiscard]] std::string folder_of(const std::string& path);

// The name of the file `path` names, without its folder.
[[nodiscard]] std::string_view base_name(std::string_view path);

// `path` without the separators that may end a folder's name as it is typed ("DIR/"), a root left as it is.
[[nodiscard]] std::string without_trailing_separators(std::string path);

// A short hidden name, ".kit-" and six letters or digits, without the target's extension, so that no wildcard
// over the user's files takes in what a run makes under it before the result takes its own name.
[[nodiscard]] std::string hidden_name(std::mt19937& random);

}  // namespace kit

#pragma once

#include "identify/description.hpp"

#include <string>
#include <string_view>

namespace kit {

// One file's object of the --json array, on one line without its line break.
[[nodiscard]] std::string json_report(std::string_view file, const Description& description);
// The object of a file that could not be read.
[[nodiscard]] std::string json_error(std::string_view file, std::string_view error);
// The object of a name for a file that an earlier name of the run described.
[[nodiscard]] std::string json_same_file(std::string_view file, std::string_view earlier);

// `text` as valid UTF-8: every byte that begins no valid sequence becomes U+FFFD.
[[nodiscard]] std::string replace_invalid_utf8(std::string_view text);

}  // namespace kit

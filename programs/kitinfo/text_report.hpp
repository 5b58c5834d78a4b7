#pragma once

#include "identify/description.hpp"
#include "util/shown_name.hpp"

#include <string>
#include <string_view>

namespace kit {

// The report lines of one file, each beginning with its name, the summary line last.
[[nodiscard]] std::string text_report(std::string_view file, const Description& description);


// The text mlcut stops an archive with when a name is not valid UTF-8.
inline constexpr std::string_view invalid_utf8_text = "4invalid UTF-8 sequence";

}  // namespace kit

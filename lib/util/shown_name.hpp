#pragma once

#include <string>
#include <string_view>

namespace kit {

// A name as a report line shows it: a control character would break the line, so it shows as '?'.
[[nodiscard]] std::string shown_name(std::string_view name);

}  // namespace kit

#pragma once

#include <string>

namespace kit {

// A file name as undelta's Shift_JIS reports carry it, so that a report line holds one encoding. On Windows that
// is code page 932 when every character of the name has a form there (a look-alike would be a wrong name);
// otherwise, and on every other system, the name's bytes as given.
[[nodiscard]] std::string report_name(const std::string& name);

}  // namespace kit

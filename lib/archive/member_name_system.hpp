#pragma once

#include <string_view>

// What member_name.cpp needs of the system beneath it.
namespace kit {

// Whether the system writes a file of this name, one that stays in `folder` (empty: the current directory), as a
// plain file under that very name.
[[nodiscard]] bool system_keeps_name(std::string_view name, std::string_view folder);

}  // namespace kit

#pragma once

#include <string_view>

// What member_name.cpp needs of the system beneath it.
namespace kit {

// Whether the system writes a file of this name, one that stays in the current directory, as a plain file under
// that very name.
[[nodiscard]] bool system_keeps_name(std::string_view name);

}  // namespace kit

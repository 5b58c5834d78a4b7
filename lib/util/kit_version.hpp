#pragma once

#include <string_view>

namespace kit {

// The kit's name and version: what --version prints, and what a file the kit describes itself in records.
extern const std::string_view kit_name_and_version;

}  // namespace kit

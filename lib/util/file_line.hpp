#pragma once

#include <string_view>

namespace kit {

// Prints a report line about one file, "NAME: TEXT".
void print_file_line(std::string_view name, std::string_view text);

}  // namespace kit

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// The usage error status of the programs that take options.
inline constexpr int usage_status = 2;

// A sole "--help" prints `help` and a sole "--version" the kit's name and version; either gives status 0.
// Anything else gives nothing, and the program goes on with its own arguments.
[[nodiscard]] std::optional<int> answer_help_or_version(std::span<const std::string> args, std::string_view help);

// Prints the kit's name and version, as every program's --version does.
void print_version();

// Prints the usage line and gives usage_status.
[[nodiscard]] int usage_error(std::string_view usage_line);

// The status of a run in which something failed.
inline constexpr int failed_status = 1;

// Prints a report line about one file, "NAME: TEXT".
void print_file_line(std::string_view name, std::string_view text);

// A count given on the command line: decimal digits only, from 1 to 2^32 - 1.
[[nodiscard]] std::optional<std::uint32_t> parse_positive(std::string_view text);

// Whether an argument is an option rather than a name; a file whose name begins with '-' is reached as ./-NAME.
[[nodiscard]] inline bool is_option(std::string_view argument) { return argument.starts_with('-'); }

}  // namespace kit

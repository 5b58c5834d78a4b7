#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// An option a program takes, as typed ("--pad"), and whether the argument after it is its value.
struct OptionRule {
    std::string_view name;
    bool takes_value = false;
};

// One option as it was given.
struct GivenOption {
    std::string_view name;
    std::string value;  // empty for an option that takes none
    std::size_t at;  // where it stood on the command line, the program's name being 0
};

// A command line taken apart: its options and the names of its files, each in the order given.
struct Arguments {
    std::vector<GivenOption> options;
    std::vector<std::string> names;
};

// Takes a command line, the program's name first, apart: the one rule for options in every program of the kit.
// Up to a "--", an argument that begins with '-' ("-" alone too) is an option, so that a mistyped option is
// never taken for a file and the file after it processed; after it every argument is a name, so that
// `prog -- "$f"` is safe whatever the name. A file whose name begins with '-' is reached so, or as ./-NAME.
// Nothing is given for an option not in `rules`, or one without its value (which may not begin with '-'
// either): the usage error, before any file is looked at. Wildcards are expanded only after this
// (expand_wildcards), so that a file they match is a name.
[[nodiscard]] std::optional<Arguments> split_arguments(std::span<const std::string> args,
                                                       std::span<const OptionRule> rules = {});

}  // namespace kit

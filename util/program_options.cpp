/*
 * Handles what the programs' command lines have in common and prints through the console
 * functions; nothing here ends the program, so the caller acts on the status or value returned.
 */
#include "util/program_options.hpp"

#include "util/console.hpp"

#include <charconv>

namespace kit {

std::optional<int> answer_help_or_version(std::span<const std::string> args, std::string_view help) {
    // The first element is the program's name, so two means a single argument; "--help" followed
    // by a name is left to the program.
    if (args.size() != 2) return std::nullopt;
    if (args[1] == "--help") {
        print(help);
        return 0;
    }
    if (args[1] == "--version") {
        print_version();
        return 0;
    }
    return std::nullopt;
}

void print_version() { print(KIT_NAME_AND_VERSION "\n"); }

int usage_error(std::string_view usage_line) {
    print(usage_line);
    print("\n");
    return usage_status;
}

void print_file_line(std::string_view name, std::string_view text) {
    print(name);
    print(": ");
    print(text);
    print("\n");
}

std::optional<std::uint32_t> parse_positive(std::string_view text) {
    std::uint32_t value = 0;
    // from_chars alone would take a leading '-' and stop quietly at a stray character.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Too large a number is an error of from_chars: 4294967295 passes and 4294967296 does not.
    // Zero is refused, but leading zeros are not, so "007" gives 7.
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace kit

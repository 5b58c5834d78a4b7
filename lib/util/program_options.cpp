/*
 * Handles the command line and the short printed answers of a program. Nothing here ends the run:
 * the functions hand back a status or an empty optional, and the caller decides. An empty
 * answer_help_or_version means go on, while an empty split_arguments or parse_positive means the
 * input was refused.
 */
#include "util/program_options.hpp"

#include "util/console.hpp"

#include <algorithm>
#include <charconv>

namespace kit {

std::optional<int> answer_help_or_version(std::span<const std::string> args, std::string_view help) {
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

std::optional<Arguments> split_arguments(std::span<const std::string> args, std::span<const OptionRule> rules) {
    Arguments arguments;
    bool names_only = false;
    for (std::size_t at = 1; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // Tested before the "--" below, so that once names_only is set a second "--" is itself a
        // name.
        if (names_only || !arg.starts_with('-')) {
            arguments.names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            names_only = true;
            continue;
        }
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == arg; });
        if (rule == rules.end()) return std::nullopt;
        // `at` is recorded before a value moves it on: in `prog --pad 4` the option keeps 1, and
        // the loop goes on from 3.
        GivenOption option{rule->name, {}, at};
        if (rule->takes_value) {
            // A value is never an option: `--new --pad 4` is a mistake, not an archive named "--pad".
            if (++at == args.size() || args[at].starts_with('-')) return std::nullopt;
            option.value = args[at];
        }
        arguments.options.push_back(std::move(option));
    }
    return arguments;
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
    // 4294967296 passes the digit test but does not fit 32 bits: from_chars then reports an error,
    // and nothing is given.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace kit

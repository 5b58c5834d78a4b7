/*
 * Splits a command line into options and file names by the rules of a CommandSyntax, and answers
 * questions about the options found. split_arguments matches an option by its exact name, takes
 * its value from the next argument, has fits_rule check it against those recorded so far, and then
 * records it. Any breach gives no result at all. Counts are kept as text: parse_positive checks
 * them here and reads them again in Arguments::count.
 */
#include "util/option_parser.hpp"

#include "util/arguments.hpp"

#include <algorithm>
#include <charconv>

namespace kit {
namespace {

bool is_option(const GivenOption& option, std::string_view name) { return option.name == name; }

// Whether the option of `rule` may stand at `at` with `value`, after the options already given.
bool fits_rule(const OptionRule& rule, std::size_t at, const std::string& value, const Arguments& arguments) {
    // Position 0 is skipped as the program's own, so the first argument stands at 1.
    if (rule.first && at != 1) return false;
    if (rule.once && arguments.given(rule.name)) return false;
    if (rule.value != OptionValue::count) return true;
    const std::optional<std::uint32_t> count = parse_positive(value);
    // Accepts 1 up to and including the rule's most.
    return count && *count <= rule.most;
}

}  // namespace

bool Arguments::given(std::string_view option) const {
    return std::any_of(options.begin(), options.end(), [&](const GivenOption& o) { return is_option(o, option); });
}

std::optional<std::string> Arguments::value(std::string_view option) const {
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const GivenOption& o) { return is_option(o, option); });
    if (found == options.end()) return std::nullopt;
    // The first one given wins when an option is repeated; values collects them all.
    return found->value;
}

std::optional<std::uint32_t> Arguments::count(std::string_view option) const {
    const std::optional<std::string> text = value(option);
    // Nothing comes back both for an option not given and for a value that is no positive number.
    return text ? parse_positive(*text) : std::nullopt;
}

std::set<std::string, std::less<>> Arguments::values(std::string_view option) const {
    std::set<std::string, std::less<>> given_values;
    for (const GivenOption& given_option : options) {
        if (is_option(given_option, option)) given_values.insert(given_option.value);
    }
    return given_values;
}

std::optional<Arguments> split_arguments(std::span<const std::string> args, const CommandSyntax& syntax) {
    Arguments arguments;
    bool names_only = false;
    for (std::size_t at = 1; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // After "--", even an argument such as "-x" is a name. Before it, a lone "-" is looked up
        // as an option.
        if (names_only || !arg.starts_with('-')) {
            arguments.names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            names_only = true;
            continue;
        }
        const auto rule = std::find_if(syntax.options.begin(), syntax.options.end(),
                                       [&](const OptionRule& r) { return r.name == arg; });
        if (rule == syntax.options.end()) return std::nullopt;
        GivenOption option{rule->name, {}};
        const std::size_t option_at = at;
        if (rule->value != OptionValue::none) {
            // The value is a separate argument and cannot begin with '-', so an option directly
            // followed by another is refused rather than swallowing it.
            if (++at == args.size() || args[at].starts_with('-')) return std::nullopt;
            option.value = args[at];
        }
        // Checked before it is recorded, or a once-only option would find itself already given.
        // The position is the option's own, as `at` may have moved on to its value.
        if (!fits_rule(*rule, option_at, option.value, arguments)) return std::nullopt;
        arguments.options.push_back(std::move(option));
    }
    // Expanded before the count, so a pattern matching three files counts as three names.
    if (syntax.expands_wildcards) arguments.names = expand_wildcards(std::move(arguments.names));
    const std::size_t names = arguments.names.size();
    if (names < syntax.least_names || names > syntax.most_names) return std::nullopt;
    return arguments;
}

std::optional<std::uint32_t> parse_positive(std::string_view text) {
    std::uint32_t value = 0;
    // from_chars alone would take a leading '-' and stop quietly at a stray character.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still be too large: "4294967296" is one past the 32-bit range and gives an
    // error. Zero is refused too, while leading zeros pass, so "007" is 7.
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace kit

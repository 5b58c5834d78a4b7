#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What an option takes: nothing, or the argument after it, which may not begin with '-' (`--new --pad 4` is a
// mistake, not an archive named "--pad"), as any text or as a count (parse_positive).
enum class OptionValue { none, text, count };

// An option a program takes, as typed ("--pad"), what it takes, and how it may be given.
struct OptionRule {
    std::string_view name{};
    OptionValue value = OptionValue::none;
    bool once = false;  // given twice, either value could be the one meant: a usage error
    bool first = false;  // only as the first argument, never among the names
    std::uint32_t most = std::numeric_limits<std::uint32_t>::max();  // the largest count it takes
};

// One option as it was given.
struct GivenOption {
    std::string_view name;
    std::string value;  // empty for an option that takes none
};

// A command line taken apart: its options and the names of its files, each in the order given.
struct Arguments {
    std::vector<GivenOption> options;
    std::vector<std::string> names;

    [[nodiscard]] bool given(std::string_view option) const;
    // The value of an option given once at most.
    [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
    [[nodiscard]] std::optional<std::uint32_t> count(std::string_view option) const;
    // Every value given, each once.
    [[nodiscard]] std::set<std::string, std::less<>> values(std::string_view option) const;
};

// What a program takes on its command line.
struct CommandSyntax {
    std::span<const OptionRule> options{};
    std::size_t least_names = 0;
    std::size_t most_names = std::numeric_limits<std::size_t>::max();
    bool expands_wildcards = false;  // the names, on Windows, where the shell leaves them to the program
};

// Takes a command line, the program's name first, apart: the one rule for options in every program of the kit.
// Up to a "--", an argument that begins with '-' ("-" alone too) is an option, so that a mistyped option is
// never taken for a file and the file after it processed; after it every argument is a name, so that
// `prog -- "$f"` is safe whatever the name. A file whose name begins with '-' is reached so, or as ./-NAME.
// Nothing is given for an option not in the syntax, one given otherwise than its rule says, or a number of
// names it does not take: the usage error, before any file is looked at. Wildcards are expanded only after the
// options are told apart (expand_wildcards), so that a file they match is a name.
[[nodiscard]] std::optional<Arguments> split_arguments(std::span<const std::string> args,
                                                       const CommandSyntax& syntax);

// A count given on the command line: decimal digits only, from 1 to 2^32 - 1.
[[nodiscard]] std::optional<std::uint32_t> parse_positive(std::string_view text);

}  // namespace kit

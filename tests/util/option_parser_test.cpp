/*
 * Checks how split_arguments divides a command line into options and names under three small
 * syntaxes. Each row of a table names a syntax, the arguments and the expected Split; split() runs
 * the parser and turns its answer into the same shape, so that one comparison covers options,
 * names and usage errors alike. A separate test then asks a parsed result about single options.
 */
#include "util/option_parser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

constexpr OptionRule joiner_rules[] = {
    {.name = "--new"},
    {.name = "--pieces", .value = OptionValue::count, .once = true},
    {.name = "--as-is", .value = OptionValue::text},
};
// No least number of names is set, so "--pieces 12" alone is accepted, while a second name would
// be one too many.
constexpr CommandSyntax joiner{.options = joiner_rules, .most_names = 1};

// Here --new takes a text and must come first, whereas the joiner's --new is a bare flag: what an
// option means depends on the syntax passed in.
constexpr OptionRule builder_rules[] = {
    {.name = "--pad", .value = OptionValue::count, .once = true},
    {.name = "--new", .value = OptionValue::text, .first = true},
};
constexpr CommandSyntax builder{.options = builder_rules, .least_names = 1};

// With no options at all, a word such as "-x" is accepted only after "--".
constexpr CommandSyntax names_alone{.most_names = 2};

// The options as (name, value) pairs and the names; nothing for a usage error.
struct Split {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> names;
    bool operator==(const Split&) const = default;
};

struct SplitCase {
    std::string name;
    // Points at one of the constants above, which live as long as the program, so copies of a case
    // stay valid.
    const CommandSyntax* syntax;
    std::vector<std::string> args;  // after the program's name
    std::optional<Split> split;
    friend void PrintTo(const SplitCase& test_case, std::ostream* stream) { *stream << test_case.name; }
};

std::optional<Split> split(const SplitCase& test_case) {
    // The parser expects the program's name in front, so the cases can leave it out.
    std::vector<std::string> args{"prog"};
    args.insert(args.end(), test_case.args.begin(), test_case.args.end());
    const std::optional<Arguments> arguments = split_arguments(args, *test_case.syntax);
    if (!arguments) return std::nullopt;
    Split result{{}, arguments->names};
    // An option without a value comes out paired with an empty text, as in {"--new", ""}.
    for (const GivenOption& option : arguments->options) result.options.emplace_back(option.name, option.value);
    return result;
}

class SplitArguments : public testing::TestWithParam<SplitCase> {};

// The optionals are compared whole: a usage error equals only nullopt and cannot pass for a split
// with no options and no names.
TEST_P(SplitArguments, GivesTheOptionsAndNamesOrAUsageError) { EXPECT_EQ(split(GetParam()), GetParam().split); }

// The count limits are probed just outside the range: 0 is refused, and so is 4294967296, one more
// than 32 bits hold.
const SplitCase split_cases[] = {
    {"names_in_order", &names_alone, {"a", "b"}, Split{{}, {"a", "b"}}},
    {"after_the_end_of_options_all_are_names", &names_alone, {"--", "-x", "--"}, Split{{}, {"-x", "--"}}},
    {"an_unknown_option_is_a_usage_error", &names_alone, {"a", "-x"}, std::nullopt},
    {"a_dash_alone_is_an_option", &names_alone, {"-"}, std::nullopt},
    {"more_names_than_taken_are_a_usage_error", &names_alone, {"a", "b", "c"}, std::nullopt},
    {"fewer_names_than_taken_are_a_usage_error", &builder, {"--pad", "4"}, std::nullopt},
    {"options_after_names", &joiner, {"X", "--new"}, Split{{{"--new", ""}}, {"X"}}},
    {"a_count", &joiner, {"--pieces", "12"}, Split{{{"--pieces", "12"}}, {}}},
    {"a_count_of_zero_is_a_usage_error", &joiner, {"--pieces", "0"}, std::nullopt},
    {"a_count_with_a_sign_is_a_usage_error", &joiner, {"--pieces", "+3"}, std::nullopt},
    {"a_count_past_32_bits_is_a_usage_error", &joiner, {"--pieces", "4294967296"}, std::nullopt},
    {"an_option_taken_once_given_twice_is_a_usage_error", &joiner, {"--pieces", "2", "--pieces", "2"}, std::nullopt},
    {"a_missing_value_is_a_usage_error", &joiner, {"--as-is"}, std::nullopt},
    {"a_value_is_never_an_option", &joiner, {"--as-is", "--new"}, std::nullopt},
    {"a_value_is_never_the_end_of_options", &joiner, {"--as-is", "--", "x"}, std::nullopt},
    {"an_option_given_again_keeps_each_value",
     &joiner,
     {"--as-is", "A", "--as-is", "B", "C"},
     Split{{{"--as-is", "A"}, {"--as-is", "B"}}, {"C"}}},
    {"an_option_taken_first_only_first",
     &builder,
     {"--new", "N", "--pad", "4", "f"},
     Split{{{"--new", "N"}, {"--pad", "4"}}, {"f"}}},
    {"an_option_taken_first_only_later_is_a_usage_error", &builder, {"--pad", "4", "--new", "N", "f"}, std::nullopt},
};

// GoogleTest accepts only letters, digits and underscores here and no name twice, so the case
// names must keep to that.
std::string split_case_name(const testing::TestParamInfo<SplitCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, SplitArguments, testing::ValuesIn(split_cases), split_case_name);

TEST(SplitArguments, AnswersForEachOption) {
    const std::vector<std::string> args{"prog", "--as-is", "B", "--pieces", "7", "--as-is", "A", "--as-is", "B"};
    const std::optional<Arguments> arguments = split_arguments(args, joiner);
    ASSERT_TRUE(arguments);
    EXPECT_FALSE(arguments->given("--new"));
    EXPECT_TRUE(arguments->given("--pieces"));
    EXPECT_EQ(arguments->count("--pieces"), 7u);
    // An option that was not given has no count, which is different from a count of zero.
    EXPECT_EQ(arguments->count("--new"), std::nullopt);
    EXPECT_EQ(arguments->value("--as-is"), "B");
    // Three values were given, B, A and B; the set holds the repeated one once.
    EXPECT_EQ(arguments->values("--as-is"), (std::set<std::string, std::less<>>{"A", "B"}));
    EXPECT_TRUE(arguments->values("--new").empty());
}

}  // namespace
}  // namespace kit

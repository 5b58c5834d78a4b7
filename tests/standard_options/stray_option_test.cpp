#include "tests/support/case.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::test {
namespace {

struct StrayCase {
    std::string program;
    ProgramCase run;
    friend void PrintTo(const StrayCase& test_case, std::ostream* stream) { *stream << test_case.run.name; }
};

std::string stray_case_name(const testing::TestParamInfo<StrayCase>& info) { return info.param.run.name; }

// The file whose name the good run gives, or would give: the programs that run without a name take the
// container's.
std::string named_file(const KitProgram& program) { return program.args.empty() ? "ALL_ZMD.DAT" : program.args[0]; }

// Arguments that begin with '-' and that no program takes, each with the name of its cases: a short option, a
// lone "-", the standard options among names, a long option.
const std::pair<std::string, std::string> strays[] = {
    {"-k", "short_option"}, {"-", "dash"}, {"--help", "help_among_names"},
    {"--version", "version_among_names"}, {"--verbose", "long_option"}};

// Each program, each stray argument before and after the name of a file it would change, beside a file of the
// stray's own name that holds the same bytes: the usage and its status, and nothing touched, that file neither.
std::vector<StrayCase> refused() {
    std::vector<StrayCase> cases;
    for (const KitProgram& program : kit_programs()) {
        std::vector<std::string> named = program.args;
        if (named.empty()) named.push_back(named_file(program));
        for (const auto& [stray, stray_name] : strays) {
            const FileTree files = with(program.before, stray, program.before.at(program.input));
            std::vector<std::string> before = named;
            before.insert(before.begin(), stray);
            std::vector<std::string> after = named;
            after.push_back(stray);
            for (const auto& [args, place] : {std::pair{before, "before"}, std::pair{after, "after"}}) {
                cases.push_back({program.name, {.name = program.name + "_" + stray_name + "_" + place + "_a_name",
                                                .args = args,
                                                .before = files,
                                                .out = program.usage,
                                                .status = program.usage_status,
                                                .after = files}});
            }
        }
    }
    return cases;
}

// `tree` with the file `from` named `to`.
FileTree renamed(FileTree tree, const std::string& from, const std::string& to) {
    auto node = tree.extract(from);
    node.key() = to;
    tree.insert(std::move(node));
    return tree;
}

// The report of the good run with the name of its file printed as `shown`: the programs print it at the start of
// a line ("NAME: ...") or after "filename: ".
std::string renamed_report(const std::string& out, const std::string& name, const std::string& shown) {
    std::string report;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at) + 1;
        std::string line = out.substr(at, end - at);
        if (line.starts_with(name + ": ")) line = shown + line.substr(name.size());
        if (line == "filename: " + name + "\n") line = "filename: " + shown + "\n";
        report += line;
        at = end;
    }
    return report;
}

// Each program reaches a file whose name begins with '-' as the user gives it: by its path, or after "--", which
// ends the options in every program: the good run on that file.
std::vector<StrayCase> reached() {
    std::vector<StrayCase> cases;
    for (const KitProgram& program : kit_programs()) {
        if (program.names_results_after_input) continue;
        const std::string name = named_file(program);
        struct Form {
            std::string file;
            std::vector<std::string> given;
            std::string case_name;
        };
        const Form forms[] = {{"-" + name, {"./-" + name}, "by_its_path"},
                              {"-" + name, {"--", "-" + name}, "after_the_end_of_options"},
                              {"--help", {"--", "--help"}, "named_help_after_the_end_of_options"}};
        for (const Form& form : forms) {
            std::vector<std::string> args = form.given;
            if (!program.args.empty()) args.insert(args.end(), program.args.begin() + 1, program.args.end());
            cases.push_back({program.name, {.name = program.name + "_reaches_a_file_" + form.case_name,
                                            .args = args,
                                            .before = renamed(program.before, name, form.file),
                                            .out = renamed_report(program.out, name, form.given.back()),
                                            .after = renamed(program.after, name, form.file)}});
        }
    }
    return cases;
}

class StrayOption : public testing::TestWithParam<StrayCase> {};

TEST_P(StrayOption, Runs) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Refused, StrayOption, testing::ValuesIn(refused()), stray_case_name);
INSTANTIATE_TEST_SUITE_P(Reached, StrayOption, testing::ValuesIn(reached()), stray_case_name);

// Every usage error but the decompressors' (whose usage text is older than their help) prints the first line of
// the help, the form its synopsis gives.
TEST(StrayOption, UsageIsTheFirstLinesOfTheHelp) {
    for (const KitProgram& program : kit_programs()) {
        if (program.usage_status != 2) continue;
        EXPECT_TRUE(program.help.starts_with(program.usage)) << program.name;
    }
}

}  // namespace
}  // namespace kit::test

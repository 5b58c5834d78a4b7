// An input on another file system than the current directory, where the decompressors make "@@TMP@@.DAT": no
// rename takes the temporary file there, so the result is copied beside the input and takes its place from there,
// and the temporary file goes. The shim fails the temporary file's rename as a rename across file systems fails.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace kit::test {
namespace {

const std::string content = sample_text(3000);
const auto size = static_cast<std::uint32_t>(content.size());

std::vector<ReliabilityCase> copied_cases() {
    std::vector<ReliabilityCase> cases;
    for (const std::string program : {"mlext", "drext"}) {
        const bool signed_form = program == "drext";
        const std::string input = signed_form ? drext_input(content) : mlext_input(content);
        const std::size_t compressed = input.size() - (signed_form ? 8 : 4);
        const auto copied = [&](std::string case_name, const std::string& name, FileTree before, FileTree after) {
            cases.push_back({program,
                             {.name = std::move(case_name),
                              .args = {name},
                              .before = std::move(before),
                              .out = decompress_report(program, name, compressed, size) + complete,
                              .after = std::move(after),
                              .options = {.environment = fault("rename", "@@TMP@@", "cross_device")}}});
        };
        copied("copied_over_an_input_here", "a", {{"a", input}}, {{"a", content}});
        // The copy is made beside the input, in its folder, and nothing is left in either.
        copied("copied_over_an_input_in_a_folder", "sub/a", {{"sub/a", input}}, {{"sub/", ""}, {"sub/a", content}});
    }
    return cases;
}

class OtherFileSystem : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(OtherFileSystem, ReplacesTheInputThroughACopyBesideIt) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Decompressors, OtherFileSystem, testing::ValuesIn(copied_cases()), reliability_case_name);

}  // namespace
}  // namespace kit::test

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

// `tree` with each path that starts with `from` moved to start with `to`, whose folder it then holds.
FileTree moved(const FileTree& tree, const std::string& from, const std::string& to) {
    FileTree result = {{to.substr(0, to.rfind('/') + 1), ""}};
    for (const auto& [path, bytes] : tree) result[path.starts_with(from) ? to + path.substr(from.size()) : path] = bytes;
    return result;
}

// kitunpack and kitrepack of files in other folders than the current directory, as on other volumes: every file
// they make is made in the folder of its target, so that no step moves a file from one volume to another, and a
// rename that fails as one across volumes does leaves what a failed step leaves.
std::vector<ReliabilityCase> unpack_and_repack_cases() {
    const KitProgram& unpack = kit_program("kitunpack");
    const KitProgram& repack = kit_program("kitrepack");
    const FileTree repack_before = moved(repack.before, "a", "sub/a");
    const std::string repacked =
        "sub/a.d/a: changed, 24 bytes, stored in 14\nsub/a.d: sub/a repacked: 1 part changed, 10 -> 14 bytes\n";
    const auto across = [](int after) { return fault("rename", ".kit-", "cross_device", after); };
    return {
        {"kitunpack",
         {.name = "folder_made_in_another_folder",
          .args = {"--into", "out/x.d", "sub/a"},
          .before = {{"sub/", ""}, {"sub/a", unpack.before.at("a")}, {"out/", ""}},
          .out = "sub/a: unpacked into out/x.d: 1 part, 1 decoded\n",
          .after = moved(moved(unpack.after, "a.d", "out/x.d"), "a", "sub/a"),
          .options = {}}},
        {"kitrepack",
         {.name = "folder_and_source_in_another_folder",
          .args = {"sub/a.d"},
          .before = repack_before,
          .out = repacked,
          .after = moved(repack.after, "a", "sub/a"),
          .options = {}}},
        {"kitrepack",
         {.name = "source_not_renamed_across",
          .args = {"sub/a.d"},
          .before = repack_before,
          .out = repacked + "sub/a: cannot write: Invalid cross-device link\n",
          .status = 1,
          .after = repack_before,
          .options = {.environment = across(0)}}},
        // The state of a kill between the two replacements, which the next run repacks.
        {"kitrepack",
         {.name = "manifest_not_renamed_across",
          .args = {"sub/a.d"},
          .before = repack_before,
          .out = repacked + "sub/a.d/kit-manifest.json: cannot write: Invalid cross-device link\n",
          .status = 1,
          .after = moved(repack.between_replacements, "a", "sub/a"),
          .options = {.environment = across(1)}}},
    };
}

class OtherFolder : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(OtherFolder, MakesEveryFileInTheFolderOfItsTarget) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(UnpackAndRepack, OtherFolder, testing::ValuesIn(unpack_and_repack_cases()),
                         reliability_case_name);

}  // namespace
}  // namespace kit::test

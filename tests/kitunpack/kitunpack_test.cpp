/*
 * Runs the kitunpack program on small trees of files and compares its report, exit status and the
 * whole tree it leaves with what each case expects. Most cases are tables of ProgramCase that one
 * parameterized test hands to check_case, split into suites for files that unpack, files that are
 * refused, names that look like options, and wrong usage. The expected folders come from
 * with_folder, fed with the same ExpectedSource whose bytes() gives the input, so input and
 * expectation cannot drift apart. Two further tests build sources of twenty parts in loops,
 * because their reports and file names have to be worked out part by part.
 */
#include "tests/kitunpack/sample_sources.hpp"
#include "tests/kitunpack/unpacked_folder.hpp"
#include "tests/support/case.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/os_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kit::test {
namespace {

// Expected whole and exactly, newline included, by the cases in the Usage suite where the
// arguments themselves cannot be understood.
const std::string usage = "usage: kitunpack [--into DIR] FILE...\n";

// Begins like a sound file, yet matches no form the program knows, so it must be refused by its
// contents. The stream after it declares 100 bytes but carries only the five of "short", which is
// what makes the expected reason "truncated".
const std::string unknown = "RIFF....WAVEfmt no stream of the kit";
const std::string truncated = "Lzs1" + be32(100) + literal_stream("short");
// A member that starts inside the table, which a rebuild could not keep there.
const std::string member_in_table = entry("IN.TBL", 8) + terminator(40) + std::string(8, 'x');

// Holds no state of its own: everything a run needs is in its ProgramCase, so cases do not depend
// on each other's order.
class Kitunpack : public testing::TestWithParam<ProgramCase> {};

// The single body for all the suites instantiated below; a new case needs only a new table entry,
// with its fields in the order ProgramCase declares them.
TEST_P(Kitunpack, Runs) { check_case("kitunpack", GetParam()); }

// Files that unpack. The source appears in both .before and .after, which checks that unpacking
// leaves it unchanged. The counts in the report tell parts from decoded parts: the container has
// three pieces, but BGM02.ZMD is a cut stream kept as stored, hence "3 parts, 2 decoded"; of the
// archive's nine members only SCENE00.LZ and VOICE.ZMD are streams. A tree lists folders as
// entries ending in a slash, so the last case needs "data/" in .after although .before names only
// the file within it.
INSTANTIATE_TEST_SUITE_P(
    Forms, Kitunpack,
    testing::Values(
        ProgramCase{.name = "container_with_prefix_padding_and_raw_piece",
                    .args = {"ALL_ZMD.DAT"},
                    .before = {{"ALL_ZMD.DAT", container.bytes()}},
                    .out = "ALL_ZMD.DAT: unpacked into ALL_ZMD.DAT.d: 3 parts, 2 decoded\n",
                    .after = with_folder({{"ALL_ZMD.DAT", container.bytes()}}, "ALL_ZMD.DAT.d", container)},
        ProgramCase{.name = "archive_of_every_kind_of_member",
                    .args = {"SCRIPT.ARC"},
                    .before = {{"SCRIPT.ARC", archive.bytes()}},
                    .out = archive_lines(),
                    .after = with_folder({{"SCRIPT.ARC", archive.bytes()}}, "SCRIPT.ARC.d", archive)},
        ProgramCase{.name = "signed_stream_file",
                    .args = {"BGM07.ZMD"},
                    .before = {{"BGM07.ZMD", signed_file.bytes()}},
                    .out = "BGM07.ZMD: unpacked into BGM07.ZMD.d: 1 part, 1 decoded\n",
                    .after = with_folder({{"BGM07.ZMD", signed_file.bytes()}}, "BGM07.ZMD.d", signed_file)},
        ProgramCase{.name = "stream_file_of_the_manifests_name",
                    .args = {"kit-manifest.json"},
                    .before = {{"kit-manifest.json", manifest_named.bytes()}},
                    .out = "kit-manifest.json: stream kit-manifest.json is in the file kit-manifest~2.json\n"
                           "kit-manifest.json: unpacked into kit-manifest.json.d: 1 part, 1 decoded\n",
                    .after = with_folder({{"kit-manifest.json", manifest_named.bytes()}}, "kit-manifest.json.d",
                                         manifest_named)},
        ProgramCase{.name = "padded_size_prefixed_stream_file_into_a_folder_named",
                    .args = {"--into", "out", "SCENE.LZ"},
                    .before = {{"SCENE.LZ", size_prefixed_file.bytes()}},
                    .out = "SCENE.LZ: unpacked into out: 1 part, 1 decoded\n",
                    .after = with_folder({{"SCENE.LZ", size_prefixed_file.bytes()}}, "out", size_prefixed_file)},
        ProgramCase{.name = "into_a_folder_named_with_a_separator_after_it",
                    .args = {"--into", "out/", "BGM07.ZMD"},
                    .before = {{"BGM07.ZMD", signed_file.bytes()}},
                    .out = "BGM07.ZMD: unpacked into out: 1 part, 1 decoded\n",
                    .after = with_folder({{"BGM07.ZMD", signed_file.bytes()}}, "out", signed_file)},
        ProgramCase{.name = "a_hundred_and_one_pieces",
                    .args = {"ALL_ZMD.DAT"},
                    .before = {{"ALL_ZMD.DAT", many_pieces().bytes()}},
                    .out = "ALL_ZMD.DAT: unpacked into ALL_ZMD.DAT.d: 101 parts, 101 decoded\n",
                    .after = with_folder({{"ALL_ZMD.DAT", many_pieces().bytes()}}, "ALL_ZMD.DAT.d", many_pieces())},
        ProgramCase{.name = "a_file_in_another_folder_gets_its_folder_beside_it",
                    .args = {"data/BGM07.ZMD"},
                    .before = {{"data/BGM07.ZMD", signed_file.bytes()}},
                    .out = "data/BGM07.ZMD: unpacked into data/BGM07.ZMD.d: 1 part, 1 decoded\n",
                    .after = with_folder({{"data/", ""}, {"data/BGM07.ZMD", signed_file.bytes()}}, "data/BGM07.ZMD.d",
                                         signed_file)}),
    case_name);

// Files that are turned down, with status 1 and the tree as it was, down to the file "mine" in a
// folder that exists already. A refusal stops only its own file: after the missing "gone" the next
// one is still unpacked, and the status stays 1. Naming one file twice is no refusal, so the last
// case sets no status; "./BGM07.ZMD" shows that the two are matched as files and not by their
// spelling.
INSTANTIATE_TEST_SUITE_P(
    Refusals, Kitunpack,
    testing::Values(
        ProgramCase{.name = "unknown_file",
                    .args = {"WAVE.DLT"},
                    .before = {{"WAVE.DLT", unknown}},
                    .out = "WAVE.DLT: is no container, table archive or stream that the kit knows (see kitinfo); "
                           "nothing was unpacked\n",
                    .status = 1,
                    .after = {{"WAVE.DLT", unknown}}},
        ProgramCase{.name = "stream_not_clean",
                    .args = {"BGM00.ZMD"},
                    .before = {{"BGM00.ZMD", truncated}},
                    .out = "BGM00.ZMD: is a stream that is not clean (truncated), so it cannot be decoded exactly; "
                           "nothing was unpacked\n",
                    .status = 1,
                    .after = {{"BGM00.ZMD", truncated}}},
        ProgramCase{.name = "member_inside_the_table",
                    .args = {"IN.ARC"},
                    .before = {{"IN.ARC", member_in_table}},
                    .out = "IN.ARC: is a table archive whose first member starts inside its table, which mljoin "
                           "cannot rebuild; nothing was unpacked\n",
                    .status = 1,
                    .after = {{"IN.ARC", member_in_table}}},
        ProgramCase{.name = "folder_exists_already",
                    .args = {"BGM07.ZMD"},
                    .before = {{"BGM07.ZMD", signed_file.bytes()}, {"BGM07.ZMD.d/mine", "keep"}},
                    .out = "BGM07.ZMD: BGM07.ZMD.d exists already; kitunpack makes only a new folder, never writes "
                           "into one\n",
                    .status = 1,
                    .after = {{"BGM07.ZMD", signed_file.bytes()}, {"BGM07.ZMD.d/", ""}, {"BGM07.ZMD.d/mine", "keep"}}},
        ProgramCase{.name = "a_file_that_exists_in_the_way",
                    .args = {"--into", "taken", "BGM07.ZMD"},
                    .before = {{"BGM07.ZMD", signed_file.bytes()}, {"taken", "file"}},
                    .out = "BGM07.ZMD: taken exists already; kitunpack makes only a new folder, never writes into "
                           "one\n",
                    .status = 1,
                    .after = {{"BGM07.ZMD", signed_file.bytes()}, {"taken", "file"}}},
        ProgramCase{.name = "folder_given_as_file",
                    .args = {"dir"},
                    .before = {{"dir/x", "x"}},
                    .out = "dir: not a plain file\n",
                    .status = 1,
                    .after = {{"dir/", ""}, {"dir/x", "x"}}},
        ProgramCase{.name = "missing_file_and_the_next_unpacked",
                    .args = {"gone", "BGM07.ZMD"},
                    .before = {{"BGM07.ZMD", signed_file.bytes()}},
                    .out = "gone: cannot read: " + file_not_found_text() +
                           "\nBGM07.ZMD: unpacked into BGM07.ZMD.d: 1 part, 1 decoded\n",
                    .status = 1,
                    .after = with_folder({{"BGM07.ZMD", signed_file.bytes()}}, "BGM07.ZMD.d", signed_file)},
        ProgramCase{.name = "same_file_twice_is_unpacked_once",
                    .args = {"BGM07.ZMD", "./BGM07.ZMD"},
                    .before = {{"BGM07.ZMD", signed_file.bytes()}},
                    .out = "BGM07.ZMD: unpacked into BGM07.ZMD.d: 1 part, 1 decoded\n"
                           "./BGM07.ZMD: the same file as BGM07.ZMD, unpacked once\n",
                    .after = with_folder({{"BGM07.ZMD", signed_file.bytes()}}, "BGM07.ZMD.d", signed_file)}),
    case_name);

// A file whose name begins with '-', reached by its path or after "--", gets a folder of its name.
const ExpectedSource dash_named{SourceForm::signed_stream, "-x", "", {signed_part("-x", "dash")}, ""};
const ExpectedSource help_named{SourceForm::signed_stream, "--help", "", {signed_part("--help", "help")}, ""};

// The report repeats the path as it was given, so "./-x" yields "./-x.d", while the tree has plain
// "-x.d" for the same folder. Without the path or the "--", an argument "-x" is an unknown option,
// as the Usage suite expects.
INSTANTIATE_TEST_SUITE_P(
    Names, Kitunpack,
    testing::Values(ProgramCase{.name = "by_its_path",
                                .args = {"./-x"},
                                .before = {{"-x", dash_named.bytes()}},
                                .out = "./-x: unpacked into ./-x.d: 1 part, 1 decoded\n",
                                .after = with_folder({{"-x", dash_named.bytes()}}, "-x.d", dash_named)},
                    ProgramCase{.name = "after_the_end_of_options",
                                .args = {"--", "-x"},
                                .before = {{"-x", dash_named.bytes()}},
                                .out = "-x: unpacked into -x.d: 1 part, 1 decoded\n",
                                .after = with_folder({{"-x", dash_named.bytes()}}, "-x.d", dash_named)},
                    ProgramCase{.name = "named_help_after_the_end_of_options",
                                .args = {"--", "--help"},
                                .before = {{"--help", help_named.bytes()}},
                                .out = "--help: unpacked into --help.d: 1 part, 1 decoded\n",
                                .after = with_folder({{"--help", help_named.bytes()}}, "--help.d", help_named)}),
    case_name);

// Errors in the arguments end with status 2, apart from the 1 of a refused file, and before any
// file is handled: the contents "a" and "b" are no streams, yet no line about them is expected.
// Two files for one --into get a message of their own instead of the usage text.
INSTANTIATE_TEST_SUITE_P(
    Usage, Kitunpack,
    testing::Values(ProgramCase{.name = "no_file", .args = {}, .out = usage, .status = 2},
                    ProgramCase{.name = "one_folder_for_two_files",
                                .args = {"--into", "out", "a", "b"},
                                .before = {{"a", "a"}, {"b", "b"}},
                                .out = "--into: names the folder of one FILE only\n",
                                .status = 2,
                                .after = {{"a", "a"}, {"b", "b"}}},
                    ProgramCase{.name = "into_twice",
                                .args = {"--into", "x", "--into", "y", "a"},
                                .before = {{"a", "a"}},
                                .out = usage,
                                .status = 2,
                                .after = {{"a", "a"}}},
                    ProgramCase{.name = "unknown_option",
                                .args = {"-x", "a"},
                                .before = {{"a", "a"}},
                                .out = usage,
                                .status = 2,
                                .after = {{"a", "a"}}}),
    case_name);

// Many parts of very different sizes, the largest first, so that the parts after it are decoded before it is: the
// folder and the report are what one part at a time gives, in the order of the parts.
std::size_t part_size(unsigned index) { return index == 0 ? std::size_t{3} << 20 : (20 - index) * 1500; }

// Sizes asked for run from 3 MiB for part 0 through 28500 for part 1 down to 1500 for part 19. Of
// each five parts one is raw and one is padded, so the forms are mixed among large and small ones.
TEST(KitunpackAtOnce, TwentyPiecesOfDifferentSizes) {
    ExpectedSource source{SourceForm::container, "ALL_ZMD.DAT", "HEAD", {}, ""};
    for (unsigned index = 0; index < 20; ++index) {
        // The index at the end marks the content as this part's own, so bytes that land in another
        // part's file show up as a difference.
        const std::string content = game_text(part_size(index)) + std::to_string(index);
        if (index % 5 == 4) {
            // Indexes 4, 9, 14 and 19: a stream that declares 100 bytes and holds three, so it is
            // kept as stored and content goes unused. These four are why the report below counts
            // 20 parts but 16 decoded.
            source.parts.push_back(raw_part(piece_name(index), "Lzs1" + be32(100) + literal_stream("cut")));
        } else if (index % 5 == 3) {
            // Indexes 3, 8, 13 and 18. Padding after a stream does not keep it from being decoded,
            // so these count among the 16.
            source.parts.push_back(padded(signed_part(piece_name(index), content)));
        } else {
            source.parts.push_back(signed_part(piece_name(index), content));
        }
    }
    // Built only once the loop has added every part; the same bytes then serve as the input and as
    // the source expected to remain.
    const std::string bytes = source.bytes();
    check_case("kitunpack", {.name = "twenty_pieces",
                             .args = {"ALL_ZMD.DAT"},
                             .before = {{"ALL_ZMD.DAT", bytes}},
                             .out = "ALL_ZMD.DAT: unpacked into ALL_ZMD.DAT.d: 20 parts, 16 decoded\n",
                             .after = with_folder({{"ALL_ZMD.DAT", bytes}}, "ALL_ZMD.DAT.d", source)});
}

// Members that share a name take their substitutes in the order of the archive, and report them in that order.
TEST(KitunpackAtOnce, TwentyMembersThatShareNames) {
    std::vector<ExpectedPart> members;
    std::string out;
    for (unsigned index = 0; index < 20; ++index) {
        const std::string content = game_text(part_size(index)) + std::to_string(index);
        // Even indexes give ten members named SCENE.LZ. Odd ones spread over three names:
        // VOICE1.ZMD at 1, 7, 13 and 19, VOICE0.ZMD at 3, 9 and 15, VOICE2.ZMD at 5, 11 and 17.
        // Equal names are thus never neighbours, and the runs of substitutes interleave in the
        // report.
        const std::string name = index % 2 == 0 ? "SCENE.LZ" : "VOICE" + std::to_string(index % 3) + ".ZMD";
        // The form of stream follows the name, and both forms decode, so all twenty count as
        // decoded.
        members.push_back(index % 2 == 0 ? size_prefixed_part(name, content) : signed_part(name, content));
    }
    // The file names each member takes: its own, else the next substitute of it.
    std::map<std::string, unsigned> taken;
    // Goes by reference, since it sets the file of the members themselves, and in archive order,
    // since that decides both the numbers and the order of the report lines.
    for (ExpectedPart& member : members) {
        // A name not seen yet starts at zero in the map, so its first member gets 1. Counting by
        // name is enough here because no member is itself named like a substitute and no two names
        // differ only in case.
        const unsigned number = ++taken[member.name];
        // The first member of a name keeps it as its file name and gets no line in the report.
        if (number == 1) continue;
        // Relies on every name having a dot: without one, the substr for the ending would throw.
        const std::string stem = member.name.substr(0, member.name.find('.'));
        // The number goes before the ending: the third SCENE.LZ, at index 4, becomes SCENE~3.LZ,
        // and the second VOICE1.ZMD, at index 7, becomes VOICE1~2.ZMD.
        member.file = stem + "~" + std::to_string(number) + member.name.substr(member.name.find('.'));
        out += "SCRIPT.ARC: member " + member.name + " is in the file " + member.file + "\n";
    }
    // The summary comes after the member lines, of which there are sixteen: twenty members less
    // the first of each of the four names.
    out += "SCRIPT.ARC: unpacked into SCRIPT.ARC.d: 20 parts, 20 decoded\n";
    // Has to follow the loop above, so that the source carries the substitute file names
    // with_folder is to expect.
    const ExpectedSource source = archive_source("SCRIPT.ARC", members);
    const std::string bytes = source.bytes();
    check_case("kitunpack", {.name = "twenty_members",
                             .args = {"SCRIPT.ARC"},
                             .before = {{"SCRIPT.ARC", bytes}},
                             .out = out,
                             .after = with_folder({{"SCRIPT.ARC", bytes}}, "SCRIPT.ARC.d", source)});
}

}  // namespace
}  // namespace kit::test

/*
 * Runs kitrepack on folders laid out as kitunpack makes them and compares the output, the status
 * and the whole directory afterwards. A sample source is turned into a tree of files holding the
 * source and its folder, and a case then changes a part, the manifest or the arguments. Most cases
 * sit in tables that pass through one parameterised test, grouped into unchanged folders, naming,
 * files left out, refusals and wrong calls. Situations that need several steps, such as a renamed
 * folder or a repack stopped halfway, have tests of their own.
 */
#include "tests/kitunpack/sample_sources.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/os_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace kit::test {
namespace {

// The whole output after a wrong call, so a new option has to be added here too.
const std::string usage = "usage: kitrepack [--rebuild] [--dry-run] [--from FILE] [--to FILE] DIR...\n";

// A source and its folder as kitunpack made them.
FileTree unpacked(const ExpectedSource& source) {
    // The folder lies beside its source and is called after it with ".d" added. kitrepack finds
    // the source by that name when no --from is given, so the two have to be renamed together.
    return with_folder({{source.name, source.bytes()}}, source.name + ".d", source);
}

// The folder's manifest changed by `change`.
FileTree with_manifest(const ExpectedSource& source, const std::function<void(nlohmann::ordered_json&)>& change) {
    // Starts from a good folder, so the edit made by `change` is the only thing wrong with it and
    // the refusal can be traced to that edit.
    FileTree tree = unpacked(source);
    const std::string path = source.name + ".d/" + std::string(manifest_file_name);
    // The ordered kind of JSON keeps the keys in the order of the file, where the plain kind would
    // sort them on writing.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(tree[path].str());
    change(json);
    tree[path] = json.dump(2) + "\n";
    return tree;
}

// The second piece of the container. It is entry 1 of the manifest's parts, which count from 0,
// and several refusals remove, replace or rewrite it.
const std::string piece = "ALL_ZMD.DAT.d/BGM01.ZMD";

class Kitrepack : public testing::TestWithParam<ProgramCase> {};

// All the tables below share this body. A test that needs a tree built step by step calls
// `check_case` itself.
TEST_P(Kitrepack, Runs) { check_case("kitrepack", GetParam()); }

// Without --rebuild, a folder whose parts match its manifest gives no reason to write. The tree is
// the same before and after, the source included.
ProgramCase nothing_changed(const std::string& name, const ExpectedSource& source) {
    return {.name = name,
            .args = {source.name + ".d"},
            .before = unpacked(source),
            .out = source.name + ".d: nothing changed; " + source.name + " was left as it was\n",
            .after = unpacked(source)};
}

// With --rebuild the result is put together even though no part changed. It comes out equal to the
// source, so the source is not replaced, and the line gives its length as proof of what was
// compared.
ProgramCase rebuilt(const std::string& name, const ExpectedSource& source) {
    return {.name = name,
            .args = {"--rebuild", source.name + ".d"},
            .before = unpacked(source),
            .out = source.name + ".d: rebuilt " + source.name + ": the same " +
                   std::to_string(source.bytes().size()) + " bytes; nothing was written\n",
            .after = unpacked(source)};
}

// Rebuilt into a copy of its own, which must be the source byte for byte.
ProgramCase rebuilt_copy(const std::string& name, const ExpectedSource& source) {
    // With --to the result is written even when it equals the source. The expected tree therefore
    // gains one file, and both sides of the arrow show the same length because no part changed.
    return {.name = name,
            .args = {"--rebuild", "--to", "copy", source.name + ".d"},
            .before = unpacked(source),
            .out = source.name + ".d: copy repacked: 0 parts changed, " + std::to_string(source.bytes().size()) +
                   " -> " + std::to_string(source.bytes().size()) + " bytes\n",
            .after = with(unpacked(source), "copy", source.bytes())};
}

// Five sources go through both the plain run and the rebuild, from a single stream to a container
// of many pieces. The copies matter most for the check, since there the written bytes are compared
// and not just a message.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, Kitrepack,
    testing::Values(nothing_changed("container_nothing_changed", container),
                    nothing_changed("archive_nothing_changed", archive),
                    nothing_changed("signed_file_nothing_changed", signed_file),
                    nothing_changed("size_prefixed_file_nothing_changed", size_prefixed_file),
                    nothing_changed("many_pieces_nothing_changed", many_pieces()),
                    rebuilt("container_rebuilt", container), rebuilt("archive_rebuilt", archive),
                    rebuilt("signed_file_rebuilt", signed_file), rebuilt("size_prefixed_file_rebuilt",
                                                                         size_prefixed_file),
                    rebuilt("many_pieces_rebuilt", many_pieces()),
                    rebuilt_copy("container_rebuilt_into_a_copy", container),
                    rebuilt_copy("archive_rebuilt_into_a_copy", archive),
                    rebuilt_copy("manifest_named_rebuilt_into_a_copy", manifest_named)),
    case_name);

// Files of the folder that the manifest does not name are left out, each on a line.
// A folder named with a separator after it, as a shell's completion gives it, is the same folder.
INSTANTIATE_TEST_SUITE_P(
    Named, Kitrepack,
    testing::Values(ProgramCase{.name = "with_a_separator_after_it",
                                .args = {"BGM07.ZMD.d/"},
                                .before = unpacked(signed_file),
                                .out = "BGM07.ZMD.d: nothing changed; BGM07.ZMD was left as it was\n",
                                .after = unpacked(signed_file)},
                    ProgramCase{.name = "twice",
                                .args = {"BGM07.ZMD.d", "./BGM07.ZMD.d/"},
                                .before = unpacked(signed_file),
                                .out = "BGM07.ZMD.d: nothing changed; BGM07.ZMD was left as it was\n"
                                       "./BGM07.ZMD.d: the same folder as BGM07.ZMD.d, repacked once\n",
                                .after = unpacked(signed_file)}),
    case_name);

// A folder that does not belong is named once, as "old", and the file inside it gets no line.
// These lines come before the result of the run. The expected tree lists "old/" as an entry of its
// own, which the tree before does not need, because putting "old/x" makes the folder.
INSTANTIATE_TEST_SUITE_P(
    LeftOut, Kitrepack,
    testing::Values(ProgramCase{
        .name = "notes_and_a_folder_beside_the_parts",
        .args = {"BGM07.ZMD.d"},
        .before = with(with(unpacked(signed_file), "BGM07.ZMD.d/notes.txt", "mine"), "BGM07.ZMD.d/old/x", "x"),
        .out = "BGM07.ZMD.d/notes.txt: not in the manifest, left out\nBGM07.ZMD.d/old: not in the manifest, left "
               "out\nBGM07.ZMD.d: nothing changed; BGM07.ZMD was left as it was\n",
        .after = with(with(with(unpacked(signed_file), "BGM07.ZMD.d/notes.txt", "mine"), "BGM07.ZMD.d/old/", ""),
                      "BGM07.ZMD.d/old/x", "x")}),
    case_name);

// A refusal leaves every file as it was, and writes nothing.
ProgramCase refused(const std::string& name, std::vector<std::string> args, const FileTree& before, std::string out) {
    // The one tree serves as both before and after, so a temporary file left behind by a refused
    // run fails the case just as a damaged source would.
    return {.name = name, .args = std::move(args), .before = before, .out = std::move(out), .status = 1,
            .after = before};
}

// Ends in an opening quote: each case adds the name it tried, the closing quote and the rest. The
// part is counted from 0, so "part 1" is the entry that the cases change with `parts[1]`.
const std::string not_plain = "ALL_ZMD.DAT.d: part 1: the file \"";

// A container whose prefix reads as a member table, its one member ending one byte past the container's end: no
// table archive, until a piece grows.
ExpectedSource table_headed() {
    // The head is still empty here, and it has to be while the end is worked out below: the length
    // of the source is then that of its piece alone.
    ExpectedSource source{SourceForm::container, "ALL_ZMD.DAT", "", {signed_part("BGM00.ZMD", game_text(300))}, ""};
    // One row for the member and one for the terminator, 32 bytes together, which is exactly what
    // the head built below takes: 12 + 4 + 12 + 4.
    const std::size_t table_size = 2 * 16;
    // With a piece of n bytes the file is 32 + n long and the table claims 33 + n, one byte too
    // many. Once the piece is stored longer, that claimed end lies inside the file and the head
    // becomes a valid table.
    const auto end = static_cast<std::uint32_t>(table_size + source.bytes().size() + 1);
    // The lengths are given explicitly because a string made from a literal alone would stop at
    // its first zero byte. The first row names the member "A" at offset 32, right behind the
    // table.
    source.head = std::string("A\0\0\0\0\0\0\0\0\0\0\0", 12) + le32(table_size) + std::string(12, '\0') + le32(end);
    return source;
}

// Messages ending in "nothing was read" come from the manifest, before a part is opened. The file
// at "../ALL_ZMD.DAT" does exist, so it is the name that is refused and not its absence. For a
// target that exists, the "repacked" line is printed first, yet "copy" still holds "mine"
// afterwards. A piece with the text "Lzs1" has no storable stream: its four letters would stand
// together as literals, and a container is cut at each signature.
INSTANTIATE_TEST_SUITE_P(
    Refusals, Kitrepack,
    testing::Values(
        refused("no_manifest", {"ALL_ZMD.DAT.d"},
                without(unpacked(container), "ALL_ZMD.DAT.d/kit-manifest.json"),
                "ALL_ZMD.DAT.d: cannot read its manifest kit-manifest.json: " + file_not_found_text() + "\n"),
        refused("manifest_not_json", {"ALL_ZMD.DAT.d"},
                with(unpacked(container), "ALL_ZMD.DAT.d/kit-manifest.json", "{\"schema\": 1,"),
                "ALL_ZMD.DAT.d: the manifest is not valid JSON; nothing was read\n"),
        refused("newer_schema", {"ALL_ZMD.DAT.d"},
                with_manifest(container, [](auto& json) { json["schema"] = 2; }),
                "ALL_ZMD.DAT.d: the manifest is of schema 2, newer than this kit reads (1); a newer kit repacks it; "
                "nothing was read\n"),
        refused("part_outside_the_folder", {"ALL_ZMD.DAT.d"},
                with(with_manifest(container, [](auto& json) { json["parts"][1]["file"] = "../ALL_ZMD.DAT"; }),
                     "BGM01.ZMD", "outside"),
                not_plain + "../ALL_ZMD.DAT\" is not a plain name inside the folder; nothing was read\n"),
        refused("part_by_an_absolute_path", {"ALL_ZMD.DAT.d"},
                with_manifest(container, [](auto& json) { json["parts"][1]["file"] = "/etc/passwd"; }),
                not_plain + "/etc/passwd\" is not a plain name inside the folder; nothing was read\n"),
        refused("part_named_dot_dot", {"ALL_ZMD.DAT.d"},
                with_manifest(container, [](auto& json) { json["parts"][1]["file"] = ".."; }),
                not_plain + "..\" is not a plain name inside the folder; nothing was read\n"),
        refused("part_missing", {"ALL_ZMD.DAT.d"}, without(unpacked(container), piece),
                piece + ": is missing; kitrepack needs every part the manifest names\n"),
        refused("part_a_folder", {"ALL_ZMD.DAT.d"},
                with(with(without(unpacked(container), piece), piece + "/", ""), piece + "/x", "x"),
                piece + ": not a plain file\n"),
        refused("to_a_file_that_exists", {"--rebuild", "--to", "copy", "ALL_ZMD.DAT.d"},
                with(unpacked(container), "copy", "mine"),
                "ALL_ZMD.DAT.d: copy repacked: 0 parts changed, " + std::to_string(container.bytes().size()) +
                    " -> " + std::to_string(container.bytes().size()) +
                    " bytes\ncopy: exists already; kitrepack --to makes only a new file\n"),
        refused("source_changed", {"ALL_ZMD.DAT.d"}, with(unpacked(container), "ALL_ZMD.DAT", "other bytes"),
                "ALL_ZMD.DAT: is not the file the folder was made of (its checksum differs); nothing was written\n"),
        refused("source_missing", {"ALL_ZMD.DAT.d"}, without(unpacked(container), "ALL_ZMD.DAT"),
                "ALL_ZMD.DAT: cannot read: " + file_not_found_text() + "\n"),
        refused("a_piece_that_cannot_be_stored_without_a_second_signature", {"ALL_ZMD.DAT.d"},
                with(unpacked(container), piece, "Lzs1"),
                piece + ": cannot compress: every stream of it would hold the signature\n"),
        refused("a_raw_piece_changed_into_no_piece", {"ALL_ZMD.DAT.d"},
                with(unpacked(container), "ALL_ZMD.DAT.d/BGM02.ZMD", "no signature"),
                "ALL_ZMD.DAT.d/BGM02.ZMD: does not begin with \"Lzs1\", so the result would not cut into its pieces; "
                "nothing was written\n"),
        // Unpacked again, the result would be taken for a table archive before a container.
        refused("a_piece_grown_into_a_table_archive", {"ALL_ZMD.DAT.d"},
                with(unpacked(table_headed()), "ALL_ZMD.DAT.d/BGM00.ZMD", game_text(300) + "ninety-nine bottles"),
                "ALL_ZMD.DAT: the result does not unpack into the folder's parts again; nothing was written\n"),
        refused("a_raw_piece_changed_into_two", {"ALL_ZMD.DAT.d"},
                with(unpacked(container), "ALL_ZMD.DAT.d/BGM02.ZMD", "Lzs1 and Lzs1"),
                "ALL_ZMD.DAT.d/BGM02.ZMD: holds a second \"Lzs1\", so the result would not cut into its pieces; "
                "nothing was written\n")),
    case_name);

// Of many changed pieces stored again at once, the first that cannot be stored is the one reported, though a later
// one, far smaller, fails first; nothing is written.
TEST(KitrepackAtOnce, TheFirstOfManyPiecesThatCannotBeStoredIsReported) {
    // Built here and not taken from the samples, since the test needs enough pieces for several of
    // them to be in work at once.
    ExpectedSource source{SourceForm::container, "ALL_ZMD.DAT", "", {}, ""};
    for (unsigned index = 0; index < 20; ++index) {
        const std::string name = piece_name(index);
        // The lengths run from 100 to 119, so no two pieces are alike and a mix-up between them
        // would show.
        source.parts.push_back(signed_part(name, game_text(100 + index)));
    }
    FileTree before = unpacked(source);
    // By far the longest of the four changed parts, and the first in order, so it is likely to be
    // still in work when the short ones have failed.
    before["ALL_ZMD.DAT.d/BGM00.ZMD"] = game_text(128 * 1024);
    // This part and BGM15 both fail, with BGM08 between them as a change that can be stored. The
    // expected output names BGM07 alone: the report follows the order of the parts, not the order
    // in which they finish.
    before["ALL_ZMD.DAT.d/BGM07.ZMD"] = "Lzs1";
    before["ALL_ZMD.DAT.d/BGM08.ZMD"] = game_text(500);
    before["ALL_ZMD.DAT.d/BGM15.ZMD"] = "Lzs1";
    // The message of BGM15 would differ only in its name, so comparing the full output is what
    // proves the order.
    check_case("kitrepack", refused("first_of_many", {"ALL_ZMD.DAT.d"}, before,
                                    "ALL_ZMD.DAT.d/BGM07.ZMD: cannot compress: every stream of it would hold the "
                                    "signature\n"));
}

// The manifest names the file it was made of, and a folder renamed names another: only --from names its source.
TEST(Kitrepack, AFolderRenamedNamesNoSourceOfItsOwn) {
    // Copies the tree under new names and leaves the bytes alone. The manifest inside the folder
    // therefore still names BGM07.ZMD as its source.
    FileTree before;
    for (const auto& [path, bytes] : unpacked(signed_file)) {
        // "BGM07.ZMD.d" is 11 characters long, so `substr(11)` keeps what follows the folder:
        // "BGM07.ZMD.d/BGM07.ZMD" becomes "COPY.ZMD.d/BGM07.ZMD". The one path without that
        // beginning is the source itself.
        before[path.starts_with("BGM07.ZMD.d") ? "COPY.ZMD.d" + path.substr(11) : "COPY.ZMD"] = bytes;
    }
    // COPY.ZMD holds the right bytes and is still not accepted, because the folder's name points
    // to one file and its manifest to another. The run does not choose between them.
    check_case("kitrepack", {.name = "renamed",
                             .args = {"COPY.ZMD.d"},
                             .before = before,
                             .out = "COPY.ZMD.d: was made of another file than COPY.ZMD; --from FILE names its "
                                    "source\n",
                             .status = 1,
                             .after = before});
    // The same tree with the source given outright. The bytes match the manifest, so the differing
    // name no longer matters.
    check_case("kitrepack", {.name = "renamed_from",
                             .args = {"--from", "COPY.ZMD", "COPY.ZMD.d"},
                             .before = before,
                             .out = "COPY.ZMD.d: nothing changed; COPY.ZMD was left as it was\n",
                             .after = before});
}

// A repack stopped after its result replaced the source, before the manifest followed: the folder's files match
// the source, and the next repack makes the manifest describe it, as kitunpack would; with a further edit, the
// source is another file than the manifest's and is refused.
TEST(Kitrepack, StoppedBetweenItsTwoReplacementsRepacksAgain) {
    // Both runs share the stopped state, and the second edit alone decides between recovery and
    // refusal.
    for (const bool edited_again : {false, true}) {
        TempDir dir;
        dir.put(unpacked(signed_file));
        // Changes the only part, so the repack below yields a source other than the one in the
        // manifest.
        dir.put("BGM07.ZMD.d/BGM07.ZMD", "a new song");
        // --to writes the result to a new file and leaves the source and the manifest as they
        // were, which makes it possible to build the halfway state by hand.
        ASSERT_EQ(run_program(program_path("kitrepack"), {"--to", "next", "BGM07.ZMD.d"}, dir.path()).status, 0);
        // Takes the place of the first replacement: the source is now the new file, while the
        // manifest still describes the old one.
        std::filesystem::rename(dir.path() / "next", dir.path() / "BGM07.ZMD");
        if (edited_again) dir.put("BGM07.ZMD.d/BGM07.ZMD", "another song");
        // Taken after all preparations, so the refusal can be compared with exactly what the run
        // found.
        const FileTree stopped = dir.tree();
        const RunResult run = run_program(program_path("kitrepack"), {"BGM07.ZMD.d"}, dir.path());
        if (edited_again) {
            // Now the source matches neither the manifest nor the parts in the folder. Nothing
            // shows where it came from, so it must not be overwritten.
            EXPECT_EQ(run.out, "BGM07.ZMD: is not the file the folder was made of (its checksum differs); nothing "
                               "was written\n");
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(dir.tree(), stopped);
            continue;
        }
        // The source differs from the manifest but equals what the parts give, so only the
        // manifest has to catch up. The message says so, unlike that of a folder where nothing was
        // out of step.
        EXPECT_EQ(run.out, "BGM07.ZMD.d: nothing changed; the manifest now describes BGM07.ZMD, which the last "
                           "repack made\n");
        EXPECT_EQ(run.status, 0);
        // Unpacking the new source into a folder of its own gives the manifest that kitunpack
        // would write, as the standard for the one just repaired.
        ASSERT_EQ(run_program(program_path("kitunpack"), {"--into", "check", "BGM07.ZMD"}, dir.path()).status, 0);
        const FileTree after = dir.tree();
        // Compared byte for byte, so the order of keys and the layout have to agree as well as the
        // values.
        EXPECT_EQ(after.at("BGM07.ZMD.d/kit-manifest.json"), after.at("check/kit-manifest.json"));
        // A further run finds source, parts and manifest in agreement and gives the ordinary
        // message, which shows that the repair is complete.
        EXPECT_EQ(run_program(program_path("kitrepack"), {"BGM07.ZMD.d"}, dir.path()).out,
                  "BGM07.ZMD.d: nothing changed; BGM07.ZMD was left as it was\n");
    }
}

// The folders named here do not exist, and the output speaks of the arguments alone: they are
// checked before a folder is looked at. Status 2 sets a wrong call apart from a refusal, which
// gives 1. A --from with two folders gets a message of its own, since each option is valid and
// only the combination is not.
INSTANTIATE_TEST_SUITE_P(
    Usage, Kitrepack,
    testing::Values(ProgramCase{.name = "no_folder", .args = {}, .out = usage, .status = 2},
                    ProgramCase{.name = "one_source_for_two_folders",
                                .args = {"--from", "x", "a.d", "b.d"},
                                .out = "--from: names the file of one DIR only\n",
                                .status = 2},
                    ProgramCase{.name = "to_twice", .args = {"--to", "x", "--to", "y", "a.d"}, .out = usage,
                                .status = 2},
                    ProgramCase{.name = "unknown_option", .args = {"-x", "a.d"}, .out = usage, .status = 2}),
    case_name);

}  // namespace
}  // namespace kit::test

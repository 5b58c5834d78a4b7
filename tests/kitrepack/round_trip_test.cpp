#include "tests/kitunpack/sample_sources.hpp"
#include "tests/support/case.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kit::test {
namespace {

// An edit of the folder of `source`: new contents for some of its part files.
struct Edit {
    std::string label;
    ExpectedSource source;
    std::map<std::string, std::string> files;  // by their names in the folder
};

void PrintTo(const Edit& edit, std::ostream* stream) { *stream << edit.label; }

class Repacked : public testing::TestWithParam<Edit> {};

Manifest manifest_of(const std::string& text) {
    std::variant<Manifest, Refusal> read = read_manifest(text, "folder");
    EXPECT_TRUE(std::holds_alternative<Manifest>(read));
    return std::holds_alternative<Manifest>(read) ? std::get<Manifest>(read) : Manifest{};
}

// Each edited part comes back exactly as the folder holds it when the result is taken apart again, every other part
// keeps the bytes the source stored, the manifest describes the result as kitunpack would, and nothing else is
// left behind; a second repack finds nothing changed.
void check_repacked(const Edit& edit) {
    const std::string source = edit.source.name;
    const std::string folder = source + ".d";
    TempDir dir;
    dir.put(with_folder({{source, edit.source.bytes()}}, folder, edit.source));
    for (const auto& [file, bytes] : edit.files) dir.put(folder + "/" + file, bytes);
    const FileTree edited = dir.tree();
    const Manifest old = manifest_of(edited.at(folder + "/kit-manifest.json"));

    const RunResult run = run_program(program_path("kitrepack"), {folder}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const FileTree after = dir.tree();
    const Manifest now = manifest_of(after.at(folder + "/kit-manifest.json"));
    ASSERT_EQ(now.parts.size(), old.parts.size());
    std::string lines;
    for (std::size_t index = 0; index < old.parts.size(); ++index) {
        const auto edited_file = edit.files.find(old.parts[index].file);
        if (edited_file == edit.files.end()) {
            EXPECT_EQ(now.parts[index].stored_checksum, old.parts[index].stored_checksum) << old.parts[index].file;
            continue;
        }
        lines += folder + "/" + edited_file->first + ": changed, " + std::to_string(edited_file->second.size()) +
                 " bytes, stored in " + std::to_string(now.parts[index].length) + "\n";
        EXPECT_EQ(now.parts[index].length % old.parts[index].pad_to, 0U) << "padded to its sector as it was";
    }
    const std::size_t count = edit.files.size();
    EXPECT_EQ(run.out, lines + folder + ": " + source + " repacked: " + std::to_string(count) +
                           (count == 1 ? " part" : " parts") + " changed, " +
                           std::to_string(edit.source.bytes().size()) + " -> " +
                           std::to_string(after.at(source).size()) + " bytes\n");
    // Only the source and the manifest changed.
    FileTree expected = edited;
    expected[source] = after.at(source);
    expected[folder + "/kit-manifest.json"] = after.at(folder + "/kit-manifest.json");
    EXPECT_EQ(after, expected);

    const RunResult again = run_program(program_path("kitunpack"), {"--into", "again", source}, dir.path());
    EXPECT_EQ(again.status, 0) << again.out;
    const FileTree unpacked_again = dir.tree();
    std::size_t files_again = 0;
    for (const auto& [path, bytes] : unpacked_again) {
        if (!path.starts_with("again/") || path == "again/") continue;
        ++files_again;
        EXPECT_EQ(bytes, unpacked_again.at(folder + path.substr(5))) << path;
    }
    EXPECT_EQ(files_again, now.parts.size() + 1) << "every part's file and the manifest";

    const RunResult second = run_program(program_path("kitrepack"), {folder}, dir.path());
    EXPECT_EQ(second.out, folder + ": nothing changed; " + source + " was left as it was\n");
    EXPECT_EQ(second.status, 0);
}

TEST_P(Repacked, GivesExactlyTheEditsWhenTakenApartAgain) { check_repacked(GetParam()); }

// Twenty pieces, every one changed, the first far the largest, so that the pieces after it are stored again before
// it is: the result, its lines and its manifest are what one piece at a time gives.
TEST(RepackedAtOnce, EveryOneOfTwentyPiecesOfDifferentSizes) {
    Edit edit{"twenty_pieces", {SourceForm::container, "ALL_ZMD.DAT", "HEAD", {}, ""}, {}};
    for (unsigned index = 0; index < 20; ++index) {
        const std::string name = piece_name(index);
        const std::size_t size = index == 0 ? 256 * 1024 : (20 - index) * 700;
        edit.source.parts.push_back(index % 4 == 3 ? padded(signed_part(name, game_text(size / 2)))
                                                   : signed_part(name, game_text(size / 2)));
        edit.files[name] = game_text(size) + " changed " + std::to_string(index);
    }
    check_repacked(edit);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, Repacked,
    testing::Values(
        Edit{"container_piece", container, {{"BGM01.ZMD", game_text(1200) + "one more bar"}}},
        Edit{"container_first_and_raw_piece", container,
             {{"BGM00.ZMD", "a short piece"}, {"BGM02.ZMD", "Lzs1 still one piece"}}},
        Edit{"archive_stream_and_plain_members", archive,
             {{"SCENE00.LZ", game_text(2000)}, {"a.bin", "a longer plain member"}, {"EMPTY", "now something"}}},
        Edit{"archive_signed_member_emptied", archive, {{"VOICE.ZMD", ""}}},
        Edit{"archive_substitute_named_member", archive, {{"bad_~2", "renamed on disk, stored under its name"}}},
        Edit{"signed_file", signed_file, {{"BGM07.ZMD", "a new song"}}},
        Edit{"padded_file_stays_padded", size_prefixed_file, {{"SCENE.LZ", game_text(5000)}}},
        Edit{"last_of_many_pieces", many_pieces(), {{"BGM100.ZMD", "the hundred and first"}}}),
    [](const testing::TestParamInfo<Edit>& param) { return param.param.label; });

}  // namespace
}  // namespace kit::test

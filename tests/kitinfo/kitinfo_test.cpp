/*
 * Runs the kitinfo program on small files built in memory and compares its exact output, its exit
 * status and the directory left behind. The streams, containers and archives are constants at
 * namespace scope, made in the order they stand, so one built from another has to stay below it.
 * The expected lines come from the same constants through small helpers, so compressed lengths are
 * mostly measured and not written out. Two tables of cases pass through one parameterised test,
 * while the help text and the JSON report have tests of their own that start the program directly.
 */
#include "tests/kitinfo/fixtures.hpp"
#include "tests/support/case.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/table_archive.hpp"
#include "tests/support/version.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace kit::test {
namespace {

// Read as a little-endian size, "Plai" is 0x69616c50, about 1.7 billion. The 59 bytes after it
// make four groups of 17 begun, which reach 576 bytes at most, so no size-prefixed stream can be
// meant.
const std::string text = "Plain text: the first four bytes ask for a huge original size.\n";
// The lengths 3000 and 5000 are repeated as plain numbers in the expected lines and in the JSON
// test. Change them together.
const std::string scene = game_text(3000);
const std::string music = game_text(5000);

// A size-prefixed stream and a signed one, and the sizes their report lines give.
const std::string prefixed = size_prefixed(scene);
// Its header is 8 bytes, the signature and a big-endian size, against 4 bytes for the
// size-prefixed form. That is why the two compressed sizes below subtract different numbers from
// the length of the whole stream.
const std::string signed_piece = signed_stream(music);
const std::string prefixed_sizes = ", original size 3000, compressed size " + std::to_string(prefixed.size() - 4);
// Both size texts start with a comma because they continue a line already begun with the name of
// the form. The verdict, such as ": clean", is added where they are used.
const std::string signed_sizes = ", original size 5000, compressed size " + std::to_string(signed_piece.size() - 8);

// What has no signature and is not a clean stream: the look-alikes.
const std::string records = le32(3) + std::string(12, '\0');  // a count, then three empty records
// The text itself, with no header in front, so its first four characters stand where a size would
// be read.
const std::string decompressed = scene;
// States 3010 bytes where the data gives 3000. With a signature this would be reported as
// truncated. Without one a stream has only its clean decoding to be known by, so the file counts
// as no stream at all.
const std::string truncated_prefixed = size_prefixed(scene, 3010);

// Each line of the report repeats the file name in front, also where one file has several lines.
std::string line(const std::string& file, const std::string& report) { return file + ": " + report + "\n"; }
// `test` is the whole tail after the form's name, sizes and verdict together, so that a piece and
// the file it fills can share one text.
std::string piece_line(const std::string& file, const std::string& name, std::size_t offset, std::size_t size,
                       const std::string& test) {
    // Room for "0x", up to 13 hex digits and the closing zero. The offset is padded to at least
    // four digits: 8 is printed as 0x0008.
    char at[16];
    std::snprintf(at, sizeof at, "0x%04zx", offset);
    return line(file, "piece " + name + ", offset " + at + ", " + std::to_string(size) + " bytes: signed stream" + test);
}
// A file that begins with the signature is reported twice, as a stream and as a container whose
// single piece starts at offset 0 and is the whole file. Only the length of `stream` is used here,
// so a case may pass `signed_piece` for a stream that merely states another size: the size field
// is four bytes whatever it holds.
std::string signed_lines(const std::string& file, const std::string& stream, const std::string& test) {
    return line(file, "signed stream" + test) + line(file, "container of 1 piece, 0 bytes before the first signature") +
           piece_line(file, "BGM00.ZMD", 0, stream.size(), test);
}

// The cases expect both padded files to be exactly 2048 bytes, and they subtract the unpadded
// length from 2048 in unsigned arithmetic. Both streams therefore have to stay shorter than one
// sector. The compressed size counts the padding, hence 2040 for the signed file and 2044 for the
// other.
const std::string padded_signed = sector_padded(signed_piece);
const std::string padded_prefixed = sector_padded(prefixed);
// The eight letters in front put the first signature at offset 8, and the file does not begin as a
// stream itself. The second piece states 5001 bytes but holds 5000, so one piece is clean and the
// other truncated.
const std::string two_pieces = "ZMD BANK" + signed_piece + signed_stream(music, 5001);

// The flag byte 0x01 announces one literal and then references. 'A' is the literal, and 0x00 is
// the first half of a two-byte reference whose second half is not there. Ending inside an item
// makes the stream broken, where ending between two items would make it truncated. Three bytes
// follow the header, hence the compressed size of 3.
const std::string broken = "Lzs1" + be32(100) + bytes({0x01, 'A', 0x00});

struct Member {
    std::string name;
    std::string bytes;
};

// The table, its terminator and the members behind it, in order.
std::string table_archive(const std::vector<Member>& members) {
    // Table rows and member bytes are written in separate passes, because an entry needs the
    // offset of a member that is only appended later.
    std::string table;
    // A row takes 16 bytes and the terminator takes one more row. Four members give 16 * 5 = 80,
    // so the first of them starts at 0x50, the offset the JSON test expects.
    std::size_t offset = 16 * (members.size() + 1);
    for (const Member& member : members) {
        table += entry(member.name, static_cast<std::uint32_t>(offset));
        offset += member.bytes.size();
    }
    // After the loop `offset` is the end of the last member. The terminator carries it, since the
    // size of a member follows from where the next row points.
    table += terminator(static_cast<std::uint32_t>(offset));
    for (const Member& member : members) table += member.bytes;
    return table;
}

// The member lines of an archive whose members follow its table.
std::string member_lines(const std::string& file, const std::vector<Member>& members,
                         const std::vector<std::string>& forms) {
    std::string lines;
    // The same layout rule as in `table_archive`. If one of the two changes, the other has to
    // follow, or the expected offsets no longer match the bytes.
    std::size_t offset = 16 * (members.size() + 1);
    for (std::size_t i = 0; i < members.size(); ++i) {
        char at[16];
        std::snprintf(at, sizeof at, "0x%04zx", offset);
        // `forms` is read by the index of the member, so it needs an entry for each of them, in
        // the same order.
        lines += line(file, "member " + members[i].name + ", offset " + at + ", " +
                                std::to_string(members[i].bytes.size()) + " bytes: " + forms[i]);
        offset += members[i].bytes.size();
    }
    return lines;
}

// One member of either stream form and two without any. The text and the records show that an
// unknown member is listed but does not count among the streams tested.
const std::vector<Member> members = {
    {"SCENE.LZ", prefixed}, {"MUSIC.ZMD", signed_piece}, {"NOTES.TXT", text}, {"REC.BIN", records}};
const std::string archive = table_archive(members);
// A member gets a single line, so the signed one has its two forms joined by a semicolon there,
// where a file of its own has a line for each.
const std::string archive_lines =
    line("SCRIPT.ARC", "table archive of 4 members") +
    member_lines("SCRIPT.ARC", members,
                 {"size-prefixed stream" + prefixed_sizes + ": clean",
                  "signed stream" + signed_sizes + ": clean; container of 1 piece, 0 bytes before the first signature",
                  "unknown", "unknown"}) +
    line("SCRIPT.ARC", "2 streams tested, all clean");

// The byte 0xff cannot occur in UTF-8, and the hex escape ends at the dot because a dot is no hex
// digit. The second stream states 2999 bytes for 3000, so it is unknown and the archive counts one
// stream only.
const std::vector<Member> bad_members = {{"OK.LZ", prefixed}, {"BAD\xff.LZ", size_prefixed(scene, 2999)}};
const std::string bad_archive = table_archive(bad_members);

class Kitinfo : public testing::TestWithParam<ProgramCase> {};

// Serves both tables below. The name of the program is fixed here, and everything else comes from
// the case.
TEST_P(Kitinfo, Runs) { check_case("kitinfo", GetParam()); }

// Every case also checks that the directory is exactly as it was.
ProgramCase unchanged(ProgramCase test_case) {
    // Works on its own copy of the case, so the rows leave out `.after` and a stray file made by
    // the program fails the comparison.
    test_case.after = test_case.before;
    return test_case;
}

// A signed stream that fails its test sets status 1, whereas a failed stream without a signature
// is unknown and sets none. "rec" shows why the decoding has to be clean: its count 3 reads as an
// original size, the first reference of zeros fills those 3 bytes, and nine bytes remain that are
// no padding. In "out.arc" the table and its data take 48 bytes, but the terminator puts the end
// at 0x40, which is 64.
const ProgramCase cases[] = {
    unchanged({.name = "plain_text_is_unknown",
               .args = {"a.txt"},
               .before = {{"a.txt", text}},
               .out = line("a.txt", "unknown") + line("a.txt", "no stream")}),
    unchanged({.name = "look_alikes_are_unknown",
               .args = {"rec", "raw", "short", "empty"},
               .before = {{"rec", records}, {"raw", decompressed}, {"short", truncated_prefixed}, {"empty", ""}},
               .out = line("rec", "unknown") + line("rec", "no stream") + line("raw", "unknown") +
                      line("raw", "no stream") + line("short", "unknown") + line("short", "no stream") +
                      line("empty", "unknown") + line("empty", "no stream")}),
    unchanged({.name = "size_prefixed_stream_tests_clean",
               .args = {"s.lz"},
               .before = {{"s.lz", prefixed}},
               .out = line("s.lz", "size-prefixed stream" + prefixed_sizes + ": clean") +
                      line("s.lz", "1 stream tested, all clean")}),
    unchanged({.name = "sector_padding_is_clean",
               .args = {"p.lz", "p.zmd"},
               .before = {{"p.lz", padded_prefixed}, {"p.zmd", padded_signed}},
               .out = line("p.lz", "size-prefixed stream, original size 3000, compressed size 2044: clean, " +
                                       std::to_string(2048 - prefixed.size()) + " bytes of padding") +
                      line("p.lz", "1 stream tested, all clean") +
                      signed_lines("p.zmd", padded_signed,
                                   ", original size 5000, compressed size 2040: clean, " +
                                       std::to_string(2048 - signed_piece.size()) + " bytes of padding") +
                      line("p.zmd", "1 stream tested, all clean")}),
    unchanged({.name = "signed_stream_is_also_a_container",
               .args = {"BGM00.ZMD"},
               .before = {{"BGM00.ZMD", signed_piece}},
               .out = signed_lines("BGM00.ZMD", signed_piece, signed_sizes + ": clean") +
                      line("BGM00.ZMD", "1 stream tested, all clean")}),
    unchanged({.name = "signed_stream_that_states_more_is_truncated",
               .args = {"t"},
               .before = {{"t", signed_stream(music, 5100)}},
               .out = signed_lines("t", signed_piece,
                                   ", original size 5100, compressed size " + std::to_string(signed_piece.size() - 8) +
                                       ": truncated") +
                      line("t", "1 stream tested, 1 not clean"),
               .status = 1}),
    unchanged({.name = "signed_stream_that_states_less_is_surplus",
               .args = {"s"},
               .before = {{"s", signed_stream(music, 4000)}},
               .out = signed_lines("s", signed_piece,
                                   ", original size 4000, compressed size " + std::to_string(signed_piece.size() - 8) +
                                       ": surplus") +
                      line("s", "1 stream tested, 1 not clean"),
               .status = 1}),
    unchanged({.name = "item_cut_by_the_end_is_broken",
               .args = {"b"},
               .before = {{"b", broken}},
               .out = signed_lines("b", broken, ", original size 100, compressed size 3: broken") +
                      line("b", "1 stream tested, 1 not clean"),
               .status = 1}),
    unchanged({.name = "signature_without_its_header_is_broken",
               .args = {"h"},
               .before = {{"h", "Lzs1"}},
               .out = signed_lines("h", "Lzs1", ", shorter than its header: broken") +
                      line("h", "1 stream tested, 1 not clean"),
               .status = 1}),
    unchanged({.name = "container_with_a_prefix_and_several_pieces",
               .args = {"ALL_ZMD.DAT"},
               .before = {{"ALL_ZMD.DAT", two_pieces}},
               .out = line("ALL_ZMD.DAT", "container of 2 pieces, 8 bytes before the first signature") +
                      piece_line("ALL_ZMD.DAT", "BGM00.ZMD", 8, signed_piece.size(), signed_sizes + ": clean") +
                      piece_line("ALL_ZMD.DAT", "BGM01.ZMD", 8 + signed_piece.size(), signed_piece.size(),
                                 ", original size 5001, compressed size " + std::to_string(signed_piece.size() - 8) +
                                     ": truncated") +
                      line("ALL_ZMD.DAT", "2 streams tested, 1 not clean"),
               .status = 1}),
    unchanged({.name = "table_archive_with_members_of_each_form",
               .args = {"SCRIPT.ARC"},
               .before = {{"SCRIPT.ARC", archive}},
               .out = archive_lines}),
    unchanged({.name = "member_name_mlcut_stops_at",
               .args = {"bad.arc"},
               .before = {{"bad.arc", bad_archive}},
               .out = line("bad.arc", "table archive of 2 members") +
                      member_lines("bad.arc", bad_members,
                                   {"size-prefixed stream" + prefixed_sizes + ": clean", "unknown"}) +
                      line("bad.arc", "mlcut would stop at member BAD\xff.LZ: 4invalid UTF-8 sequence") +
                      line("bad.arc", "1 stream tested, all clean")}),
    // A member that mlcut would not write as a file of the current directory: no archive of mlcut's.
    unchanged({.name = "member_outside_the_directory_is_no_archive",
               .args = {"up.arc"},
               .before = {{"up.arc", table_archive({{"../A.LZ", prefixed}})}},
               .out = line("up.arc", "unknown") + line("up.arc", "no stream")}),
    unchanged({.name = "member_outside_the_file_is_no_archive",
               .args = {"out.arc"},
               .before = {{"out.arc", entry("A", 0x20) + terminator(0x40) + "0123456789abcdef"}},
               .out = line("out.arc", "unknown") + line("out.arc", "no stream")}),
};

// GoogleTest needs a distinct prefix for each table that shares a fixture, and the names made by
// `case_name` have to be unique within the table.
INSTANTIATE_TEST_SUITE_P(Forms, Kitinfo, testing::ValuesIn(cases), case_name);

// Compared as the whole output after a wrong call, and as the beginning of the help text.
const std::string usage = "usage: kitinfo [--json] FILE...\n";

// These cases are about arguments and files, not forms. A wrong call and an unreadable file both
// give status 2, above the 1 of a stream that is not clean. A key that ends in a slash, such as
// "dir/", stands for a directory.
const ProgramCase run_cases[] = {
    unchanged({.name = "no_file_is_a_usage_error", .out = usage, .status = 2}),
    unchanged({.name = "unknown_option_is_a_usage_error",
               .args = {"--list", "a"},
               .before = {{"a", text}},
               .out = usage,
               .status = 2}),
    unchanged({.name = "version", .args = {"--version"}, .out = version_line()}),
    unchanged({.name = "a_name_after_the_end_of_options",
               .args = {"--", "-a"},
               .before = {{"-a", prefixed}},
               .out = line("-a", "size-prefixed stream" + prefixed_sizes + ": clean") +
                      line("-a", "1 stream tested, all clean")}),
    // An unreadable file wins over a stream that is not clean, and the run goes on after both.
    unchanged({.name = "unreadable_file_wins_over_a_broken_stream",
               .args = {"b", "missing", "dir", "a"},
               .before = {{"b", broken}, {"dir/", ""}, {"a", text}},
               .out = signed_lines("b", broken, ", original size 100, compressed size 3: broken") +
                      line("b", "1 stream tested, 1 not clean") + line("missing", "cannot read: " + file_not_found_text()) +
                      line("dir", "cannot read: not a plain file") + line("a", "unknown") + line("a", "no stream"),
               .status = 2}),
    unchanged({.name = "a_file_named_twice_is_described_once",
               .args = {"a", "./a"},
               .before = {{"a", text}},
               .out = line("a", "unknown") + line("a", "no stream") +
                      line("./a", "the same file as a, described once")}),
};

INSTANTIATE_TEST_SUITE_P(Runs, Kitinfo, testing::ValuesIn(run_cases), case_name);

TEST(KitinfoHelp, PrintsTheUsageFirst) {
    const TempDir dir;
    const RunResult result = run_program(program_path("kitinfo"), {"--help"}, dir.path());
    EXPECT_EQ(result.status, 0);
    // Only the beginning is compared, so the explanation after the usage line can be reworded
    // freely.
    EXPECT_TRUE(result.out.starts_with(usage)) << result.out;
    EXPECT_NE(result.out.find("--json"), std::string::npos);
    EXPECT_TRUE(dir.tree().empty());
}

// The --json array read back: what a script of the README's batch loops relies on.
TEST(KitinfoJson, ParsesBackWithEveryFact) {
    const TempDir dir;
    // Three files for four arguments: "gone" is left out on purpose, so that its report is an
    // error among the good ones.
    const FileTree files = {{"SCRIPT.ARC", archive}, {"ALL_ZMD.DAT", two_pieces}, {"a.txt", text}};
    dir.put(files);
    const RunResult result = run_program(program_path("kitinfo"), {"--json", "SCRIPT.ARC", "ALL_ZMD.DAT", "a.txt", "gone"}, dir.path());
    // The truncated piece alone would give 1. The file that cannot be read raises it to 2, and the
    // array is still complete.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(dir.tree(), files);
    // Throws on text that is not valid JSON, which fails the test, so a stray line in the output
    // would be noticed.
    const nlohmann::json reports = nlohmann::json::parse(result.out);
    // An assertion that ends the test, because indexing a constant JSON array past its end is
    // undefined.
    ASSERT_EQ(reports.size(), 4u);

    const nlohmann::json& arc = reports[0];
    EXPECT_EQ(arc["file"], "SCRIPT.ARC");
    // The form is an array even for a single one, since a signed stream is a container as well.
    // Unknown is the empty array and not a word.
    EXPECT_EQ(arc["form"], nlohmann::json::array({"table-archive"}));
    ASSERT_EQ(arc["members"].size(), 4u);
    const nlohmann::json& scene_member = arc["members"][0];
    EXPECT_EQ(scene_member["name"], "SCENE.LZ");
    EXPECT_EQ(scene_member["offset"], 0x50);
    // The size of the member as stored, with its four-byte prefix, unlike the compressed size in
    // the text report.
    EXPECT_EQ(scene_member["size"], prefixed.size());
    EXPECT_EQ(scene_member["form"], nlohmann::json::array({"size-prefixed-stream"}));
    EXPECT_EQ(scene_member["clean"], true);
    EXPECT_EQ(scene_member["original_size"], 3000);
    EXPECT_EQ(arc["members"][1]["form"], nlohmann::json::array({"signed-stream", "container"}));
    EXPECT_EQ(arc["members"][2]["form"], nlohmann::json::array());
    EXPECT_EQ(arc["members"][3]["form"], nlohmann::json::array());
    EXPECT_EQ(arc["streams_not_clean"], 0);

    const nlohmann::json& container = reports[1];
    EXPECT_EQ(container["form"], nlohmann::json::array({"container"}));
    EXPECT_EQ(container["prefix"], 8);
    ASSERT_EQ(container["pieces"].size(), 2u);
    EXPECT_EQ(container["pieces"][0]["name"], "BGM00.ZMD");
    EXPECT_EQ(container["pieces"][0]["clean"], true);
    EXPECT_EQ(container["pieces"][1]["clean"], false);
    EXPECT_EQ(container["pieces"][1]["test"], "truncated");
    // The size the header states, not the 5000 bytes that the piece decodes to.
    EXPECT_EQ(container["pieces"][1]["original_size"], 5001);
    EXPECT_EQ(container["streams_not_clean"], 1);

    EXPECT_EQ(reports[2]["form"], nlohmann::json::array());
    EXPECT_EQ(reports[3]["file"], "gone");
    // The bare reason, without the "cannot read: " that the text report puts in front.
    EXPECT_EQ(reports[3]["error"], file_not_found_text());
}

}  // namespace
}  // namespace kit::test

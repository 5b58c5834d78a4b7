/*
 * Runs the mljoin program on small file trees and compares its output, its exit status and the
 * files it leaves behind. The constants hold archives and the trees mlcut would make of them; the
 * rows of the case table change such trees and state the result, and one parameterized test works
 * through them. The tests after the table need several runs in a row, linked files or sparse
 * files, so they fill a temporary folder themselves. Refusals are expected on standard output with
 * status 1, usage errors with status 2, and a refused archive must stay byte for byte as it was.
 */
#include "join/part_file.hpp"
#include "tests/support/big_file.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/links.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/table_archive.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit::test {
namespace {

using namespace std::string_literals;

// Two members behind the table, with bytes between the table and the first member and after the last; A's
// name field holds bytes after its zero byte and the terminator bytes of its own, all of which stay.
const std::string table = entry(std::string("A\0junk", 6), 0x34) + entry("B.BIN", 0x37) + entry("\0end", 0x3b);
// The three table entries take 0x30 bytes, so the gap puts A at 0x34, B.BIN at 0x37 and the end of
// the data at 0x3b. A rebuild must carry over "gap!" and "tail" although no member owns them.
const std::string archive = table + "gap!" + "abc" + "defg" + "tail";
// sizeofs is the place of the entry's offset field, 12 bytes into a 16-byte entry: 0x0c for the
// first, 0x1c for the second. nofs is the offset in the next entry, and fsize is nofs less fofs,
// so it includes any padding. For B.BIN that is 0x3b - 0x37 = 4.
const std::string listing =
    "sizeofs: 000c fofs: 0034 nofs: 0037 fsize: 0003\nname : A\n\n"
    "sizeofs: 001c fofs: 0037 nofs: 003b fsize: 0004\nname : B.BIN\n\n";
// The archive beside its members, as mlcut leaves them. Rows change this tree through with and
// without, which give changed copies, so no row sees the changes of another.
const FileTree cut = {{"arc", archive}, {"A", "abc"}, {"B.BIN", "defg"}};

// Longer than the blocks the files are read in: a gap between the table and the first member, a member, and a tail
// past the old members' bytes, which are passed over.
const std::string long_gap(kit::block_size + 7, 'g');
// With 3 bytes over a block here and 7 in the gap, neither piece ends on a block boundary. A copy
// that moved one block, or whole blocks alone, would lose bytes.
const std::string long_member(kit::block_size + 3, 'm');
// The table, one block and the 7 bytes over it give 0x40037 with a block_size of 0x40000. The
// listing of the long case spells such offsets out in digits, so it has to change along with
// block_size.
constexpr std::uint32_t long_start = 0x30 + kit::block_size + 7;
// B follows A directly and holds two bytes, hence 3 + 2 = 5 in the terminator. The long case puts
// the five bytes "new b" in place of "bb", which moves the end by 3: the tail must be taken from
// behind the old end and written behind the new one.
const std::string long_archive = entry("A", long_start) + entry("B", long_start + kit::block_size + 3) +
                                 terminator(long_start + kit::block_size + 5) + long_gap + long_member + "bb" + "tail";

// Rows with status 2 expect exactly this text, so a new option of the program means a change here
// too.
const std::string usage =
    "usage: mljoin [--pad N] [--as-is MEMBER]... ARCHIVE...\n       mljoin --new ARCHIVE [--pad N] FILE...\n";

// `text` as a size-prefixed stream, as mlenc could make it.
std::string stream(const std::string& text) {
    // The prefix counts the unpacked bytes, not the stored ones. The stream has one flag byte for
    // up to eight literals, so the 21 bytes of scene_text become 4 + 3 + 21 = 28. With "!" added
    // they become 29; scene_cut_short drops the last of these, while its header still states 22.
    return le32(static_cast<std::uint32_t>(text.size())) + literal_stream(text);
}

// An archive of a member that is a clean stream, and of one that is plain data.
const std::string scene_text = "a scene of the script";
const std::string scene = stream(scene_text);
// The scene's 28 bytes run from 0x30 to 0x4c and the 7 of the credits to 0x53, where the archive
// ends: there is no gap and no tail.
const std::string scene_archive =
    entry("SCENE00.LZ", 0x30) + entry("CREDITS.TXT", 0x4c) + terminator(0x53) + scene + "credits";
// Whether a member is tested depends on its old copy inside the archive: SCENE00.LZ was a clean
// stream there, CREDITS.TXT was not. So the rows change the file beside the archive and leave the
// archive itself alone.
const FileTree scene_cut = {{"SCRIPT.ARC", scene_archive}, {"SCENE00.LZ", scene}, {"CREDITS.TXT", "credits"}};
// The stream of the scene with a header that states more than it gives: of the old size, and changed.
const std::string scene_cut_short = stream(scene_text + "!").substr(0, scene.size());
// A stream longer than a block, and the same changed in its last block only: its last group's flag byte now makes
// references of its literals.
const std::string long_stream = stream(std::string(kit::block_size + 100, 'y'));
// The text is 4 bytes longer than a multiple of eight (100 = 12 * 8 + 4). The last group is
// therefore a flag byte and four literals, and the flag byte stands five from the end. The length
// stays the same, so the size does not give the change away, and a test that stopped after the
// first block would let it pass.
const std::string long_spoilt = std::string(long_stream).replace(long_stream.size() - 5, 1, 1, '\0');
// One entry and the terminator make 0x20 bytes; the stream starts right behind them and fills the
// archive to its end.
const std::string long_stream_archive =
    entry("L.LZ", 0x20) + terminator(static_cast<std::uint32_t>(0x20 + long_stream.size())) + long_stream;
// Expected where the changed CREDITS.TXT keeps its 7 bytes, as offsets depend on the sizes of the
// members and not on their contents.
const std::string scene_listing = "sizeofs: 000c fofs: 0030 nofs: 004c fsize: 001c\nname : SCENE00.LZ\n\n"
                                  "sizeofs: 001c fofs: 004c nofs: 0053 fsize: 0007\nname : CREDITS.TXT\n\n";

class Mljoin : public testing::TestWithParam<ProgramCase> {};

// A row carries all that differs between cases, so a new scenario of a single run needs a row and
// no code.
TEST_P(Mljoin, Runs) { check_case("mljoin", GetParam()); }

// A refusal prints one line and the run goes on with the next archive, so
// missing_member_refuses_only_its_archive expects a refusal, a listing and status 1. The listing
// comes before the write: failed_write_keeps_the_archive expects it and then the error, since the
// 70 bytes of the result exceed the limit of 20. Padding rounds a member's end offset, not its
// size: with 16, A ends at 0x37 and B.BIN starts at 0x40, after 9 zero bytes. The tree in after
// names folders too, such as sub/, even where before gives just the file inside.
const ProgramCase cases[] = {
    {.name = "unchanged_members_give_the_archive_back", .args = {"arc"}, .before = cut, .out = listing,
     .after = cut},
    {.name = "changed_members_move_the_ones_after",
     .args = {"arc"},
     .before = with(with(cut, "A", ""), "B.BIN", "longer"),
     .out = "sizeofs: 000c fofs: 0034 nofs: 0034 fsize: 0000\nname : A\n\n"
            "sizeofs: 001c fofs: 0034 nofs: 003a fsize: 0006\nname : B.BIN\n\n",
     .after = with(with(with(cut, "A", ""), "B.BIN", "longer"), "arc",
                   entry(std::string("A\0junk", 6), 0x34) + entry("B.BIN", 0x34) + entry("\0end", 0x3a) + "gap!" +
                       "longer" + "tail")},
    {.name = "padding_follows_every_member",
     .args = {"--pad", "16", "arc"},
     .before = cut,
     .out = "sizeofs: 000c fofs: 0034 nofs: 0040 fsize: 000c\nname : A\n\n"
            "sizeofs: 001c fofs: 0040 nofs: 0050 fsize: 0010\nname : B.BIN\n\n",
     .after = with(cut, "arc",
                   entry(std::string("A\0junk", 6), 0x34) + entry("B.BIN", 0x40) + entry("\0end", 0x50) + "gap!" +
                       "abc" + std::string(9, '\0') + "defg" + std::string(12, '\0') + "tail")},
    {.name = "long_gap_member_and_tail",
     .args = {"arc"},
     .before = {{"arc", long_archive}, {"A", long_member}, {"B", "new b"}},
     .out = "sizeofs: 000c fofs: 40037 nofs: 8003a fsize: 40003\nname : A\n\n"
            "sizeofs: 001c fofs: 8003a nofs: 8003f fsize: 0005\nname : B\n\n",
     .after = {{"arc", entry("A", long_start) + entry("B", long_start + kit::block_size + 3) +
                           terminator(long_start + kit::block_size + 8) + long_gap + long_member + "new b" + "tail"},
               {"A", long_member},
               {"B", "new b"}}},
    {.name = "archive_named_twice_is_rebuilt_once", .args = {"arc", "./arc"}, .before = cut, .out = listing,
     .after = cut},
    {.name = "archive_without_members_stays",
     .args = {"arc"},
     .before = {{"arc", terminator(0x10) + "rest"}},
     .after = {{"arc", terminator(0x10) + "rest"}}},
    {.name = "missing_member_refuses_only_its_archive",
     .args = {"arc", "other"},
     .before = with(without(cut, "B.BIN"), "other", entry("A", 0x20) + terminator(0x23) + "abc"),
     .out = "arc: member B.BIN: cannot read: " + file_not_found_text() + "\n" +
            "sizeofs: 000c fofs: 0020 nofs: 0023 fsize: 0003\nname : A\n\n",
     .status = 1,
     .after = with(without(cut, "B.BIN"), "other", entry("A", 0x20) + terminator(0x23) + "abc")},
    {.name = "member_that_is_a_folder",
     .args = {"arc"},
     .before = with(without(cut, "B.BIN"), "B.BIN/", ""),
     .out = "arc: member B.BIN: not a plain file\n",
     .status = 1,
     .after = with(without(cut, "B.BIN"), "B.BIN/", "")},
    {.name = "member_that_is_an_archive_of_the_run",
     .args = {"arc", "B.BIN"},
     .before = with(cut, "B.BIN", terminator(0x10)),
     .out = "arc: member B.BIN: is an archive of this run\n",
     .status = 1,
     .after = with(cut, "B.BIN", terminator(0x10))},
    {.name = "member_name_mlcut_does_not_write",
     .args = {"arc"},
     .before = {{"arc", entry("../x", 0x20) + terminator(0x20)}},
     .out = "arc: member ../x: not a name mlcut writes as a file here\n",
     .status = 1,
     .after = {{"arc", entry("../x", 0x20) + terminator(0x20)}}},
    {.name = "member_name_not_utf8",
     .args = {"arc"},
     .before = {{"arc", entry("a\xFF", 0x20) + terminator(0x20)}},
     .out = "arc: member a\\xFF: not a name mlcut writes as a file here\n",
     .status = 1,
     .after = {{"arc", entry("a\xFF", 0x20) + terminator(0x20)}}},
    {.name = "two_members_of_one_name",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x30) + entry("A", 0x31) + terminator(0x32) + "xy"}, {"A", "x"}},
     .out = "arc: member A: names the same file as member A\n",
     .status = 1,
     .after = {{"arc", entry("A", 0x30) + entry("A", 0x31) + terminator(0x32) + "xy"}, {"A", "x"}}},
    {.name = "member_inside_the_table",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x10) + terminator(0x20) + "xy"}, {"A", "x"}},
     .out = "arc: member A: starts at 0x10, inside the table, so it cannot be rebuilt\n",
     .status = 1,
     .after = {{"arc", entry("A", 0x10) + terminator(0x20) + "xy"}, {"A", "x"}}},
    {.name = "members_out_of_order",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x31) + entry("B", 0x30) + terminator(0x32) + "xy"}},
     .out = "arc: member B: starts before the member in front of it, so it cannot be rebuilt\n",
     .status = 1,
     .after = {{"arc", entry("A", 0x31) + entry("B", 0x30) + terminator(0x32) + "xy"}}},
    {.name = "end_offset_beyond_the_archive",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x20) + terminator(0x30)}},
     .out = "arc: its end offset 0x30 lies beyond the archive\n",
     .status = 1,
     .after = {{"arc", entry("A", 0x20) + terminator(0x30)}}},
    {.name = "table_without_terminator",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x20) + "xx"}},
     .out = "arc: its table runs past the end of the archive\n",
     .status = 1,
     .after = {{"arc", entry("A", 0x20) + "xx"}}},
    {.name = "empty_last_member_at_the_very_end",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x21) + terminator(0x22) + "xy"}, {"A", ""}},
     .out = "arc: member A: would not cut back out of the result (an empty member at its very end?)\n",
     .status = 1,
     .after = {{"arc", entry("A", 0x21) + terminator(0x22) + "xy"}, {"A", ""}}},
    {.name = "missing_archive",
     .args = {"gone"},
     .out = "gone: cannot read: " + file_not_found_text() + "\n",
     .status = 1},
    {.name = "failed_write_keeps_the_archive",
     .args = {"arc"},
     .before = with(cut, "B.BIN", "much longer"),
     .out = "sizeofs: 000c fofs: 0034 nofs: 0037 fsize: 0003\nname : A\n\n"
            "sizeofs: 001c fofs: 0037 nofs: 0042 fsize: 000b\nname : B.BIN\n\n"
            "arc: cannot write: File too large\n",
     .status = 1,
     .after = with(cut, "B.BIN", "much longer"),
     .options = {.file_size_limit = 20}},
    {.name = "new_archive_of_files_in_the_order_given",
     .args = {"--new", "new.arc", "sub/TWELVE.BYTES", "EMPTY", "\xC3\x84.TXT"},
     .before = {{"sub/TWELVE.BYTES", "12"}, {"\xC3\x84.TXT", "umlaut"}, {"EMPTY", ""}},
     .out = "sizeofs: 000c fofs: 0040 nofs: 0042 fsize: 0002\nname : TWELVE.BYTES\n\n"
            "sizeofs: 001c fofs: 0042 nofs: 0042 fsize: 0000\nname : EMPTY\n\n"
            "sizeofs: 002c fofs: 0042 nofs: 0048 fsize: 0006\nname : \xC3\x84.TXT\n\n",
     .after = {{"sub/", ""},
               {"sub/TWELVE.BYTES", "12"},
               {"\xC3\x84.TXT", "umlaut"},
               {"EMPTY", ""},
               {"new.arc", entry("TWELVE.BYTES", 0x40) + entry("EMPTY", 0x42) + entry("\xC3\x84.TXT", 0x42) +
                               terminator(0x48) + "12umlaut"}}},
    {.name = "new_archive_must_not_exist",
     .args = {"--new", "arc", "A"},
     .before = cut,
     .out = "arc: exists already; mljoin --new makes only new archives\n",
     .status = 1,
     .after = cut},
    {.name = "new_member_name_too_long",
     .args = {"--new", "new.arc", "THIRTEEN.BYTE"},
     .before = {{"THIRTEEN.BYTE", "x"}},
     .out = "new.arc: member THIRTEEN.BYTE: a member's name takes 1 to 12 bytes\n",
     .status = 1,
     .after = {{"THIRTEEN.BYTE", "x"}}},
    {.name = "new_members_of_one_base_name",
     .args = {"--new", "new.arc", "A", "sub/A"},
     .before = {{"A", "1"}, {"sub/A", "2"}},
     .out = "new.arc: member A: names the same file as member A\n",
     .status = 1,
     .after = {{"A", "1"}, {"sub/", ""}, {"sub/A", "2"}}},
    {.name = "decompressed_member_is_refused",
     .args = {"SCRIPT.ARC"},
     .before = with(scene_cut, "SCENE00.LZ", scene_text),
     .out = "SCRIPT.ARC: member SCENE00.LZ: was a clean stream and is not one now (truncated); recompress it with "
            "mlenc SCENE00.LZ, or --as-is SCENE00.LZ takes it as it is\n",
     .status = 1,
     .after = with(scene_cut, "SCENE00.LZ", scene_text)},
    {.name = "decompressed_member_taken_as_is",
     .args = {"--as-is", "SCENE00.LZ", "SCRIPT.ARC"},
     .before = with(scene_cut, "SCENE00.LZ", scene_text),
     .out = "sizeofs: 000c fofs: 0030 nofs: 0045 fsize: 0015\nname : SCENE00.LZ\n\n"
            "sizeofs: 001c fofs: 0045 nofs: 004c fsize: 0007\nname : CREDITS.TXT\n\n",
     .after = {{"SCRIPT.ARC", entry("SCENE00.LZ", 0x30) + entry("CREDITS.TXT", 0x45) + terminator(0x4c) + scene_text +
                                  "credits"},
               {"SCENE00.LZ", scene_text},
               {"CREDITS.TXT", "credits"}}},
    {.name = "changed_member_of_the_old_size_is_tested",
     .args = {"SCRIPT.ARC"},
     .before = with(scene_cut, "SCENE00.LZ", scene_cut_short),
     .out = "SCRIPT.ARC: member SCENE00.LZ: was a clean stream and is not one now (truncated); recompress it with "
            "mlenc SCENE00.LZ, or --as-is SCENE00.LZ takes it as it is\n",
     .status = 1,
     .after = with(scene_cut, "SCENE00.LZ", scene_cut_short)},
    {.name = "long_member_changed_in_its_last_block",
     .args = {"arc"},
     .before = {{"arc", long_stream_archive}, {"L.LZ", long_spoilt}},
     .out = "arc: member L.LZ: was a clean stream and is not one now (surplus); recompress it with mlenc L.LZ, or "
            "--as-is L.LZ takes it as it is\n",
     .status = 1,
     .after = {{"arc", long_stream_archive}, {"L.LZ", long_spoilt}}},
    {.name = "recompressed_member_is_taken",
     .args = {"SCRIPT.ARC"},
     .before = with(scene_cut, "SCENE00.LZ", stream("another scene")),
     .out = "sizeofs: 000c fofs: 0030 nofs: 0043 fsize: 0013\nname : SCENE00.LZ\n\n"
            "sizeofs: 001c fofs: 0043 nofs: 004a fsize: 0007\nname : CREDITS.TXT\n\n",
     .after = {{"SCRIPT.ARC", entry("SCENE00.LZ", 0x30) + entry("CREDITS.TXT", 0x43) + terminator(0x4a) +
                                  stream("another scene") + "credits"},
               {"SCENE00.LZ", stream("another scene")},
               {"CREDITS.TXT", "credits"}}},
    // A member that was no stream goes in as it is, changed or not: only the scene is tested, and passes.
    {.name = "plain_member_changed_is_not_tested",
     .args = {"SCRIPT.ARC"},
     .before = with(scene_cut, "CREDITS.TXT", "CREDITS"),
     .out = scene_listing,
     .after = with(with(scene_cut, "CREDITS.TXT", "CREDITS"), "SCRIPT.ARC",
                   scene_archive.substr(0, scene_archive.size() - 7) + "CREDITS")},
    {.name = "container_of_pieces_is_not_a_table_archive",
     .args = {"ALL_ZMD.DAT"},
     .before = {{"ALL_ZMD.DAT", "Lzs1" + be32(5) + literal_stream("hello")}},
     .out = "ALL_ZMD.DAT: is not a table archive: its first bytes name no members mlcut writes (a container of "
            "\"Lzs1\" pieces is rebuilt by kvjoin)\n",
     .status = 1,
     .after = {{"ALL_ZMD.DAT", "Lzs1" + be32(5) + literal_stream("hello")}}},
    {.name = "header_and_stream_bytes_are_not_a_table_archive",
     .args = {"ALL_ZMD.DAT"},
     .before = {{"ALL_ZMD.DAT", entry("ZMD BANK", 3) + entry("\xF0:\xFD", 1) + terminator(2)}},
     .out = "ALL_ZMD.DAT: is not a table archive: its first bytes name no members mlcut writes (a container of "
            "\"Lzs1\" pieces is rebuilt by kvjoin)\n",
     .status = 1,
     .after = {{"ALL_ZMD.DAT", entry("ZMD BANK", 3) + entry("\xF0:\xFD", 1) + terminator(2)}}},
    {.name = "no_archive_is_a_usage_error", .out = usage, .status = 2},
    {.name = "pad_without_archive_is_a_usage_error", .args = {"--pad", "16"}, .out = usage, .status = 2},
    {.name = "unknown_option_is_a_usage_error", .args = {"-v", "arc"}, .before = cut, .out = usage, .status = 2,
     .after = cut},
};

// case_name supplies the test names. GoogleTest takes only letters, digits and underscores there
// and no name twice, so the rows must keep to that. The rows are built from the constants above,
// which are initialized in the order of their definitions, so the table has to stay below them.
INSTANTIATE_TEST_SUITE_P(Cases, Mljoin, testing::ValuesIn(cases), case_name);

// Made with --new, cut, changed and rebuilt with padding, then cut again: each member comes back as it was
// put in, followed by its padding, and both listings are mlcut's.
TEST(MljoinRoundTrip, CutGivesTheMembersBack) {
    TempDir dir;
    // The empty TWO stands before THREE, because mljoin refuses an archive whose empty last member
    // would start at its very end. The sources lie in src, while mlcut writes ONE, TWO and THREE
    // into the folder itself, so the cut makes new files and overwrites none of these.
    dir.put({{"src/ONE", std::string(17, '1')}, {"src/TWO", ""}, {"src/THREE", "3"}});
    const RunResult made = run_program(program_path("mljoin"), {"--new", "x.arc", "src/ONE", "src/TWO", "src/THREE"},
                                       dir.path());
    // The steps below need x.arc, so the test ends here if it was not made.
    ASSERT_EQ(made.status, 0);
    const RunResult first_cut = run_program(program_path("mlcut"), {"x.arc"}, dir.path());
    // mlcut lists what it reads from the finished archive, so equal text shows that the table on
    // disk is the one mljoin announced.
    EXPECT_EQ(first_cut.out, made.out);
    EXPECT_EQ(read_bytes(dir.path() / "ONE"), std::string(17, '1'));
    // This changes the file mlcut wrote, not src/TWO: an archive is rebuilt from files that bear
    // the bare member names.
    dir.put("TWO", "now two");
    const RunResult padded = run_program(program_path("mljoin"), {"--pad", "8", "x.arc"}, dir.path());
    ASSERT_EQ(padded.status, 0);
    const RunResult cut_again = run_program(program_path("mlcut"), {"x.arc"}, dir.path());
    EXPECT_EQ(cut_again.out, padded.out);
    // The table takes 0x40 bytes. ONE ends at 0x51 and is filled up to 0x58 with 7 zero bytes, TWO
    // ends at 0x5f and gets 1, THREE ends at 0x61 and gets 7. The s suffix keeps these zeros; a
    // string made from a plain literal would end at the first.
    EXPECT_EQ(read_bytes(dir.path() / "ONE"), "11111111111111111\0\0\0\0\0\0\0"s);
    EXPECT_EQ(read_bytes(dir.path() / "TWO"), "now two\0"s);
    EXPECT_EQ(read_bytes(dir.path() / "THREE"), "3\0\0\0\0\0\0\0"s);
}

// The first hour of a modder: cut the archive, decompress a member to read it, join again. The decompressed member
// is refused, the archive stays; recompressed, or taken as it is when asked, it goes in.
TEST(MljoinChain, DecompressedMemberGoesBackOnlyCompressedOrAsAsked) {
    TempDir dir;
    const std::string text = "SCENE 0\nthe hero enters. the hero speaks. the hero leaves.\n";
    dir.put({{"SCENE00.LZ", text}, {"CREDITS.TXT", "made by us\n"}});
    const auto run = [&](const std::string& program, std::vector<std::string> args) {
        return run_program(program_path(program), args, dir.path());
    };
    // mlenc puts the stream in place of the text under the same name, so the archive made next
    // holds the compressed member.
    ASSERT_EQ(run("mlenc", {"SCENE00.LZ"}).status, 0);
    ASSERT_EQ(run("mljoin", {"--new", "SCRIPT.ARC", "SCENE00.LZ", "CREDITS.TXT"}).status, 0);
    const std::string archive_made = read_bytes(dir.path() / "SCRIPT.ARC");
    const std::string compressed = read_bytes(dir.path() / "SCENE00.LZ");

    ASSERT_EQ(run("mlcut", {"SCRIPT.ARC"}).status, 0);
    ASSERT_EQ(run("mlext", {"SCENE00.LZ"}).status, 0);
    const FileTree decompressed = {{"SCRIPT.ARC", archive_made}, {"SCENE00.LZ", text}, {"CREDITS.TXT", "made by us\n"}};
    // Makes sure of the starting point: mlext has turned the scene back into text in place, while
    // the archive still holds the stream. Without that difference the refusal below could not come
    // about.
    ASSERT_EQ(dir.tree(), decompressed);
    const RunResult refused = run("mljoin", {"SCRIPT.ARC"});
    // The word in brackets tells how the bytes fail when read as a stream: this text is broken,
    // while scene_text in the case table is truncated.
    EXPECT_EQ(refused.out, "SCRIPT.ARC: member SCENE00.LZ: was a clean stream and is not one now (broken); "
                           "recompress it with mlenc SCENE00.LZ, or --as-is SCENE00.LZ takes it as it is\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "");
    // A refused join leaves no trace: archive and members are unchanged and no further file has
    // appeared.
    EXPECT_EQ(dir.tree(), decompressed);

    ASSERT_EQ(run("mlenc", {"SCENE00.LZ"}).status, 0);
    EXPECT_EQ(run("mljoin", {"SCRIPT.ARC"}).status, 0);
    // This needs mlenc to give the same stream for the same text each time; the offsets then
    // follow from equal sizes.
    EXPECT_EQ(read_bytes(dir.path() / "SCRIPT.ARC"), archive_made);

    ASSERT_EQ(run("mlext", {"SCENE00.LZ"}).status, 0);
    // --as-is names the member, not the archive. The join above left a clean stream in the
    // archive, so without the option this run would be refused like the first.
    const RunResult as_is = run("mljoin", {"--as-is", "SCENE00.LZ", "SCRIPT.ARC"});
    EXPECT_EQ(as_is.status, 0);
    // The text has 59 bytes, so CREDITS.TXT moves to 0x30 + 0x3b = 0x6b, and its 11 bytes end the
    // archive at 0x76.
    EXPECT_EQ(read_bytes(dir.path() / "SCRIPT.ARC"),
              entry("SCENE00.LZ", 0x30) + entry("CREDITS.TXT", static_cast<std::uint32_t>(0x30 + text.size())) +
                  terminator(static_cast<std::uint32_t>(0x30 + text.size() + 11)) + text + "made by us\n");
    // Had mlenc left the text as it was, the archive would have held no stream and the steps above
    // would have shown nothing.
    EXPECT_NE(compressed, text);
}

// Two members whose files are one file under two names: refused as two members of one name are, since mlcut
// would write both through the one file. The archive stays as it was, and so does the file.
TEST(MljoinLinks, TwoMembersThatAreOneFileRefuseTheArchive) {
    for (const std::filesystem::file_type kind : link_kinds()) {
        SCOPED_TRACE(kind == std::filesystem::file_type::symlink ? "symbolic link" : "hard link");
        TempDir dir;
        // B.BIN is left out so that the link can take its name.
        dir.put(without(cut, "B.BIN"));
        make_link(kind, dir.path(), "A", "B.BIN");
        RunResult result = run_program(program_path("mljoin"), {"arc"}, dir.path());
        EXPECT_EQ(result.out, "arc: member B.BIN: names the same file as member A\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
        // Read through the link, B.BIN gives the bytes of A, so "abc" is expected under both
        // names.
        EXPECT_EQ(dir.tree(), with(cut, "B.BIN", "abc"));
        // symlink_status looks at the link and not at its target. A symbolic link replaced by a
        // plain copy would fail here, which the comparison of contents cannot show.
        EXPECT_EQ(std::filesystem::symlink_status(dir.path() / "B.BIN").type(), kind);
    }
}

// The two names differ, so comparing names is not enough: mljoin has to find out that both lead to
// one file. Afterwards the folder holds the two files and no new.arc.
TEST(MljoinLinks, TwoNewMembersThatAreOneFileMakeNoArchive) {
    for (const std::filesystem::file_type kind : link_kinds()) {
        TempDir dir;
        dir.put("A", "abc");
        make_link(kind, dir.path(), "A", "B");
        RunResult result = run_program(program_path("mljoin"), {"--new", "new.arc", "A", "B"}, dir.path());
        EXPECT_EQ(result.out, "new.arc: member B: names the same file as member A\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.tree(), (FileTree{{"A", "abc"}, {"B", "abc"}}));
    }
}

// Offsets are 32-bit: a table of 48 bytes and members of 4 GiB - 48 bytes in all make exactly 4 GiB, refused before
// a member is read. The members are sparse, so they cost no disk. One byte less fits (see ArchiveTemplate).
TEST(MljoinProgram, RefusesAResultOfFourGibibytes) {
    TempDir dir;
    put_sparse(dir.path() / "A", 0x80000000, "a");
    // The 48 stands for three 16-byte entries, those of A and B and the terminator. With a third
    // member the table would take 64 bytes and the sizes would have to change.
    put_sparse(dir.path() / "B", 0x80000000 - 48, "b");
    RunResult result = run_program(program_path("mljoin"), {"--new", "new.arc", "A", "B"}, dir.path());
    EXPECT_EQ(result.out, "new.arc: the result would be 4 GiB or larger\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    // Compares names alone, since a full tree would hold almost 4 GiB of contents in memory. It
    // also shows that no new.arc is left, not even a partial one.
    EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace kit::test

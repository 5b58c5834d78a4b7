/*
 * Runs the mlcut program on crafted archives and compares its output and the files it leaves with
 * exact expectations. An archive is built from `entry` rows, a `terminator` and the members'
 * bytes. The table of cases gives the folder before and after each run; the tests behind it cover
 * links and archives near 4 GiB. The expectations rest on one order: a member's lines are printed,
 * its file is created, and then its bytes are looked for in the archive. A failure ends that
 * archive with a "catch" line, and the run goes on to the next argument.
 */
#include "tests/support/big_file.hpp"
#include "tests/support/case.hpp"
#include "tests/support/links.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/table_archive.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kit::test {
namespace {

// Failures go to the standard output among the listings, so a case joins both in the order they
// happen. The tests that run the program themselves expect status 0 and nothing on the error
// output even then.
std::string caught(const std::string& text) { return "catch " + text + "\n"; }
// The number tells which read ran off the archive. 17 and 18 are about the first offset field,
// bytes 12 to 15: 13 bytes give 17, while 14 or 15 give 18. 23 and 24 are about the next entry's
// offset field: for the entry at 16, an archive of 45 bytes lacks byte 45 and gives 23, and one of
// 47 lacks only byte 47 and gives 24. 35 is about the member's own bytes.
std::string bounds(int check) { return caught("ArrayBoundsError mlcut(" + std::to_string(check) + ")"); }

// Three rows of 16 bytes make a table of 0x30 bytes, so "abc" lies at 0x30 to 0x32 and "defg" at
// 0x33 to 0x36. A member has no length of its own: it ends where the next row's offset says, and
// the terminator's 0x37 ends the last one. A change to the number of rows moves each of these
// offsets.
const std::string two_members = entry("A.BIN", 0x30) + entry("B.BIN", 0x33) + terminator(0x37) + "abcdefg";
// The first number is where the row's offset field lies: 12 in the first row, 16 more in the
// second. `fsize` is `nofs` less `fofs`, here 0x37 - 0x33 = 4. The numbers are hexadecimal with at
// least four digits, and longer ones are not cut.
const std::string two_members_listing =
    "sizeofs: 000c fofs: 0030 nofs: 0033 fsize: 0003\nname : A.BIN\n\n"
    "sizeofs: 001c fofs: 0033 nofs: 0037 fsize: 0004\nname : B.BIN\n\n";

// Holds one member, OTHER.BIN, and a member that would be written after it (not OTHER: where names ignore
// case, that would be the archive "other" itself).
const std::string other = entry("OTHER.BIN", 0x20) + terminator(0x22) + "ok";
// The table takes 0x20 bytes and "ok" the two after it. Cases put this archive behind one that
// fails, so that this listing and OTHER.BIN show that the run went on.
const std::string other_listing = "sizeofs: 000c fofs: 0020 nofs: 0022 fsize: 0002\nname : OTHER.BIN\n\n";

// A table whose entry at 16 has its next offset field at 44 to 47.
const std::string three_entries = entry("A", 0x20) + entry("B", 0x21) + entry("C", 0x22);

// One member under `name`, and a member after it that must never be reached.
std::string named(const std::string& name) {
    // The table takes 0x30 bytes, so "x" is the member under `name` and "y" is NEVER's. A program
    // that went on after refusing the first would betray itself twice, by a second listing and by
    // a file called NEVER.
    return entry(name, 0x30) + entry("NEVER", 0x31) + terminator(0x32) + "xy";
}
std::string named_listing(const std::string& name) {
    // Just the first member's lines: they are printed before its file is opened, so they are
    // expected even where the name is refused.
    return "sizeofs: 000c fofs: 0030 nofs: 0031 fsize: 0001\nname : " + name + "\n\n";
}

class Mlcut : public testing::TestWithParam<ProgramCase> {};

// One test for each row of `cases`, each with its own folder contents, arguments and expected
// output.
TEST_P(Mlcut, Runs) { check_case("mlcut", GetParam()); }

// Rows copy the strings above while the file's globals are set up, in order of definition, so
// those must stay above this array. Equal offsets of 0x20 with a byte at 0x20 give an empty file
// and no failure; equal offsets of 0x30 in an archive of 0x30 bytes fail check 35, since nothing
// lies there. An end before the start wraps in 32 bits: 0x20 - 0x21 shows as ffffffff. Check 35
// comes after the file is created, so an older file "E" is emptied, whereas a refused name leaves
// the file it points to untouched.
const ProgramCase cases[] = {
    {.name = "no_argument_prints_nothing", .before = {{"arc", two_members}}, .after = {{"arc", two_members}}},
    {.name = "extracts_every_member_over_old_files",
     .args = {"arc"},
     .before = {{"arc", two_members}, {"A.BIN", "an older and longer file"}},
     .out = two_members_listing,
     .after = {{"arc", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}},
    {.name = "writes_members_into_the_current_directory",
     .args = {"sub/arc"},
     .before = {{"sub/arc", two_members}},
     .out = two_members_listing,
     .after = {{"sub/", ""}, {"sub/arc", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}},
    {.name = "members_may_lie_inside_the_table",
     .args = {"arc"},
     .before = {{"arc", entry("HEAD", 0) + entry("REST", 0x10) + terminator(0x30)}},
     .out = "sizeofs: 000c fofs: 0000 nofs: 0010 fsize: 0010\nname : HEAD\n\n"
            "sizeofs: 001c fofs: 0010 nofs: 0030 fsize: 0020\nname : REST\n\n",
     .after = {{"arc", entry("HEAD", 0) + entry("REST", 0x10) + terminator(0x30)},
               {"HEAD", entry("HEAD", 0x0)},
               {"REST", entry("REST", 0x10) + terminator(0x30)}}},
    {.name = "first_byte_zero_holds_no_member",
     .args = {"arc"},
     .before = {{"arc", terminator(0x20) + entry("A", 0x20) + terminator(0x21)}},
     .after = {{"arc", terminator(0x20) + entry("A", 0x20) + terminator(0x21)}}},
    {.name = "shorter_than_14_bytes_fails_check_17",
     .args = {"empty", "13"},
     .before = {{"empty", ""}, {"13", std::string(13, 'A')}},
     .out = bounds(17) + bounds(17),
     .after = {{"empty", ""}, {"13", std::string(13, 'A')}}},
    {.name = "14_or_15_bytes_fail_check_18_whatever_the_first_byte",
     .args = {"14", "15"},
     .before = {{"14", std::string(14, 'A')}, {"15", std::string(15, '\0')}},
     .out = bounds(18) + bounds(18),
     .after = {{"14", std::string(14, 'A')}, {"15", std::string(15, '\0')}}},
    {.name = "16_bytes_with_a_name_fail_check_23_before_any_line",
     .args = {"arc"},
     .before = {{"arc", entry("A", 0x10)}},
     .out = bounds(23),
     .after = {{"arc", entry("A", 0x10)}}},
    {.name = "no_terminator_fails_check_23_after_the_members_it_holds",
     .args = {"arc"},
     .before = {{"arc", three_entries.substr(0, 45)}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0021 fsize: 0001\nname : A\n\n" + bounds(23),
     .after = {{"arc", three_entries.substr(0, 45)}, {"A", "C"}}},
    {.name = "no_terminator_fails_check_24_after_the_members_it_holds",
     .args = {"arc"},
     .before = {{"arc", three_entries.substr(0, 47)}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0021 fsize: 0001\nname : A\n\n" + bounds(24),
     .after = {{"arc", three_entries.substr(0, 47)}, {"A", "C"}}},
    {.name = "equal_offsets_below_the_end_give_an_empty_file",
     .args = {"arc"},
     .before = {{"arc", entry("E", 0x20) + terminator(0x20) + "x"}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0020 fsize: 0000\nname : E\n\n",
     .after = {{"arc", entry("E", 0x20) + terminator(0x20) + "x"}, {"E", ""}}},
    {.name = "equal_offsets_at_the_end_fail_check_35_after_the_empty_file",
     .args = {"arc"},
     .before = {{"arc", entry("E", 0x30) + entry("NEVER", 0x30) + terminator(0x30)}, {"E", "old"}},
     .out = "sizeofs: 000c fofs: 0030 nofs: 0030 fsize: 0000\nname : E\n\n" + bounds(35),
     .after = {{"arc", entry("E", 0x30) + entry("NEVER", 0x30) + terminator(0x30)}, {"E", ""}}},
    {.name = "members_outside_the_archive_fail_check_35_after_their_empty_files",
     .args = {"wide", "backward", "beyond"},
     .before = {{"wide", entry("W", 0x12345) + terminator(0x12346)},
                {"backward", entry("R", 0x21) + terminator(0x20) + "xy"},
                {"beyond", entry("X", 0x20) + terminator(0x22) + "x"}},
     .out = "sizeofs: 000c fofs: 12345 nofs: 12346 fsize: 0001\nname : W\n\n" + bounds(35) +
            "sizeofs: 000c fofs: 0021 nofs: 0020 fsize: ffffffff\nname : R\n\n" + bounds(35) +
            "sizeofs: 000c fofs: 0020 nofs: 0022 fsize: 0002\nname : X\n\n" + bounds(35),
     .after = {{"wide", entry("W", 0x12345) + terminator(0x12346)},
               {"backward", entry("R", 0x21) + terminator(0x20) + "xy"},
               {"beyond", entry("X", 0x20) + terminator(0x22) + "x"},
               {"W", ""},
               {"R", ""},
               {"X", ""}}},
    {.name = "twelve_byte_name_is_used_whole",
     .args = {"arc"},
     .before = {{"arc", entry("ABCDEFGHIJKL", 0x20) + terminator(0x21) + "x"}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0021 fsize: 0001\nname : ABCDEFGHIJKL\n\n",
     .after = {{"arc", entry("ABCDEFGHIJKL", 0x20) + terminator(0x21) + "x"}, {"ABCDEFGHIJKL", "x"}}},
    {.name = "name_ends_at_its_first_zero_byte",
     .args = {"arc"},
     .before = {{"arc", entry(std::string("N\0ignored", 9), 0x20) + terminator(0x21) + "x"}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0021 fsize: 0001\nname : N\n\n",
     .after = {{"arc", entry(std::string("N\0ignored", 9), 0x20) + terminator(0x21) + "x"}, {"N", "x"}}},
    {.name = "duplicate_names_keep_the_later_member",
     .args = {"arc"},
     .before = {{"arc", entry("D", 0x30) + entry("D", 0x31) + terminator(0x33) + "abc"}},
     .out = "sizeofs: 000c fofs: 0030 nofs: 0031 fsize: 0001\nname : D\n\n"
            "sizeofs: 001c fofs: 0031 nofs: 0033 fsize: 0002\nname : D\n\n",
     .after = {{"arc", entry("D", 0x30) + entry("D", 0x31) + terminator(0x33) + "abc"}, {"D", "bc"}}},
    {.name = "invalid_utf8_member_name_ends_the_name_line_and_the_archive",
     .args = {"arc", "other"},
     .before = {{"arc", entry("caf\xC3\xA9", 0x40) + entry("ab\x80z", 0x41) + entry("LATER", 0x42) +
                            terminator(0x43) + "xyz"},
                {"other", other}},
     .out = "sizeofs: 000c fofs: 0040 nofs: 0041 fsize: 0001\nname : caf\xC3\xA9\n\n"
            "sizeofs: 001c fofs: 0041 nofs: 0042 fsize: 0001\nname : ab" +
            caught("4invalid UTF-8 sequence") + other_listing,
     .after = {{"arc", entry("caf\xC3\xA9", 0x40) + entry("ab\x80z", 0x41) + entry("LATER", 0x42) +
                           terminator(0x43) + "xyz"},
               {"other", other},
               {"caf\xC3\xA9", "x"},
               {"OTHER.BIN", "ok"}}},
    {.name = "invalid_utf8_archive_name_is_neither_looked_up_nor_read",
     .args = {"arc\xFF", "gone\xC0\x80"},
     .before = {{"arc\xFF", two_members}},
     .out = caught("4invalid UTF-8 sequence") + caught("4invalid UTF-8 sequence"),
     .after = {{"arc\xFF", two_members}}},
    {.name = "names_reaching_out_of_the_directory_are_never_written",
     .args = {"slash", "backslash", "colon", "dot", "dots"},
     .before = {{"a/", ""},
                {"slash", named("a/b")},
                {"backslash", named("a\\b")},
                {"colon", named("c:x")},
                {"dot", named(".")},
                {"dots", named("..")}},
     .out = named_listing("a/b") + caught("Cannot open or create file 'a/b'") + named_listing("a\\b") +
            caught("Cannot open or create file 'a\\b'") + named_listing("c:x") +
            caught("Cannot open or create file 'c:x'") + named_listing(".") +
            caught("Cannot open or create file '.'") + named_listing("..") +
            caught("Cannot open or create file '..'"),
     .after = {{"a/", ""},
               {"slash", named("a/b")},
               {"backslash", named("a\\b")},
               {"colon", named("c:x")},
               {"dot", named(".")},
               {"dots", named("..")}}},
    // A member outside the archive leaves an empty file, but never one reached through a folder.
    {.name = "member_outside_the_archive_named_into_a_folder_leaves_that_file_alone",
     .args = {"arc"},
     .before = {{"sub/victim", "precious"}, {"arc", entry("sub/victim", 0x20) + terminator(0x21)}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0021 fsize: 0001\nname : sub/victim\n\n" +
            caught("Cannot open or create file 'sub/victim'"),
     .after = {{"sub/", ""}, {"sub/victim", "precious"}, {"arc", entry("sub/victim", 0x20) + terminator(0x21)}}},
    // A member whose file is one of the archives of the run, under any name, would destroy it.
    {.name = "member_named_as_its_own_archive_is_not_written",
     .args = {"A.ARC"},
     .before = {{"A.ARC", named("A.ARC")}},
     .out = named_listing("A.ARC") + caught("Cannot open or create file 'A.ARC'"),
     .after = {{"A.ARC", named("A.ARC")}}},
    {.name = "member_outside_the_archive_named_as_its_archive_leaves_it_whole",
     .args = {"./A.ARC"},
     .before = {{"A.ARC", entry("A.ARC", 0x20) + terminator(0x21)}},
     .out = "sizeofs: 000c fofs: 0020 nofs: 0021 fsize: 0001\nname : A.ARC\n\n" +
            caught("Cannot open or create file 'A.ARC'"),
     .after = {{"A.ARC", entry("A.ARC", 0x20) + terminator(0x21)}}},
    {.name = "member_named_as_a_later_archive_is_not_written_before_it_is_read",
     .args = {"A.ARC", "B.ARC"},
     .before = {{"A.ARC", named("B.ARC")}, {"B.ARC", two_members}},
     .out = named_listing("B.ARC") + caught("Cannot open or create file 'B.ARC'") + two_members_listing,
     .after = {{"A.ARC", named("B.ARC")}, {"B.ARC", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}},
    {.name = "member_named_as_an_earlier_archive_is_not_written",
     .args = {"B.ARC", "A.ARC"},
     .before = {{"A.ARC", named("B.ARC")}, {"B.ARC", two_members}},
     .out = two_members_listing + named_listing("B.ARC") + caught("Cannot open or create file 'B.ARC'"),
     .after = {{"A.ARC", named("B.ARC")}, {"B.ARC", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}},
    {.name = "member_file_that_cannot_be_created_ends_its_archive",
     .args = {"arc", "other"},
     .before = {{"arc", two_members}, {"other", other}, {"A.BIN/", ""}},
     .out = "sizeofs: 000c fofs: 0030 nofs: 0033 fsize: 0003\nname : A.BIN\n\n" +
            caught("Cannot open or create file 'A.BIN'") + other_listing,
     .after = {{"arc", two_members}, {"other", other}, {"A.BIN/", ""}, {"OTHER.BIN", "ok"}}},
    // A full disk: only four bytes of a member fit.
    {.name = "failed_write_leaves_what_was_written_and_ends_its_archive",
     .args = {"arc", "other"},
     .before = {{"arc", entry("BIG", 0x30) + entry("NEVER", 0x3a) + terminator(0x3b) + "0123456789x"},
                {"other", other}},
     .out = "sizeofs: 000c fofs: 0030 nofs: 003a fsize: 000a\nname : BIG\n\n" +
            caught("unable to write to stream") + other_listing,
     .after = {{"arc", entry("BIG", 0x30) + entry("NEVER", 0x3a) + terminator(0x3b) + "0123456789x"},
               {"other", other},
               {"BIG", "0123"},
               {"OTHER.BIN", "ok"}},
     .options = {.file_size_limit = 4}},
    {.name = "missing_archive_is_reported_and_the_next_extracted",
     .args = {"gone", "arc"},
     .before = {{"arc", two_members}},
     .out = caught("gone: " + file_not_found_text()) + two_members_listing,
     .after = {{"arc", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}},
    {.name = "directory_archive_is_reported_and_the_next_extracted",
     .args = {"dir", "arc"},
     .before = {{"dir/", ""}, {"arc", two_members}},
     .out = caught("dir: " + folder_read_text()) + two_members_listing,
     .after = {{"dir/", ""}, {"arc", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}},
};

// `case_name` names each test, so that a failure points to its row.
INSTANTIATE_TEST_SUITE_P(Cases, Mlcut, testing::ValuesIn(cases), case_name);

// Its positions would not fit 32 bits; the file is sparse, so it costs no disk.
TEST(MlcutProgram, RefusesAnArchiveOfFourGibibytesAndGoesOn) {
    TempDir dir;
    dir.put("arc", two_members);
    // The file must exist before `resize_file` can stretch it.
    dir.put("big", "");
    const std::filesystem::path big = dir.path() / "big";
    // 2 to the power of 32, one byte more than the largest archive the last test cuts.
    std::filesystem::resize_file(big, 0x100000000);
    // The big archive goes first: the members of "arc" come out only if its refusal does not end
    // the run.
    RunResult result = run_program(program_path("mlcut"), {"big", "arc"}, dir.path());
    EXPECT_EQ(result.out, caught("big: File too large") + two_members_listing);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The refused archive must keep its size, which is checked here because the file is gone
    // before the tree is compared.
    EXPECT_EQ(std::filesystem::file_size(big), 0x100000000u);
    // The tree holds the contents of files, and four gibibytes of zeros are not to be read into
    // it.
    std::filesystem::remove(big);
    EXPECT_EQ(dir.tree(), (FileTree{{"arc", two_members}, {"A.BIN", "abc"}, {"B.BIN", "defg"}}));
}

// An archive reached by its member through a link, or a link given as the archive: the member is not written.
struct LinkCase {
    std::string link;  // made beside A.ARC, pointing at it
    // What the program is given: the archive's own name, or the link's.
    std::string archive_arg;
    std::string member;  // the only member of A.ARC that is written, or would be
};

TEST(MlcutProgram, NeverWritesAMemberOverAnArchiveOfTheRunUnderAnyName) {
    // Both ways round. First the archive is given by its own name and its member is called as the
    // link, so that writing the member would go through the link into the archive. Then the link
    // is given and the member has the archive's own name. Comparing the names as text would find
    // no clash in the first.
    const LinkCase link_cases[] = {{"LINK", "A.ARC", "LINK"}, {"L.ARC", "L.ARC", "A.ARC"}};
    for (const std::filesystem::file_type kind : link_kinds()) {
        for (const LinkCase& test : link_cases) {
            // A new folder for each pair of kind and case, so that nothing a former run left can
            // hide a write.
            TempDir dir;
            dir.put("A.ARC", named(test.member));
            make_link(kind, dir.path(), "A.ARC", test.link);
            RunResult result = run_program(program_path("mlcut"), {test.archive_arg}, dir.path());
            // The member is listed before it is refused, and the one after it is not reached.
            EXPECT_EQ(result.out,
                      named_listing(test.member) + caught("Cannot open or create file '" + test.member + "'"));
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            // `symlink_status` looks at the link itself and not at its target, so a symbolic link
            // replaced by an ordinary file would show here.
            EXPECT_EQ(std::filesystem::symlink_status(dir.path() / test.link).type(), kind);
            // Read through the link, the archive's bytes appear under both names; a write through
            // either would change both.
            EXPECT_EQ(dir.tree(), (FileTree{{"A.ARC", named(test.member)}, {test.link, named(test.member)}}));
        }
    }
}


// One byte less is the largest archive: a member that ends at offset 0xFFFFFFFF, which still fits.
TEST(MlcutProgram, CutsTheLargestArchiveToItsLastByte) {
    // The greatest offset that 32 bits can hold, and so the furthest end a terminator can give.
    constexpr std::uint64_t largest = 0xFFFFFFFF;
    // Asks for 256 MiB on top of the archive's size. The shift is done in int, where 268435456
    // still fits, and the sum in 64 bits.
    const BigRun run(largest + (256 << 20), 0);
    // Where such a run is not supported, the test is skipped with the reason and does not count as
    // a failure.
    if (!run.unsupported().empty()) GTEST_SKIP() << run.unsupported();
    // Made after `run`, and so destroyed before it, as it is built on the place that `run` gives.
    TempDir dir(run.scratch());
    const std::filesystem::path archive = dir.path() / "arc";
    // 15 bytes, which must agree with the offsets below: 0xFFFFFFFF - 0xFFFFFFF0 = 0xF. A longer
    // or shorter text needs another first offset.
    const std::string member = "the last member";
    const std::string table = entry("A.BIN", 0xFFFFFFF0) + terminator(0xFFFFFFFF);
    // The table goes to the start and the member to the very end, with nothing written between
    // them.
    put_sparse(archive, largest, table, member);
    RunResult result = run_program(program_path("mlcut"), {"arc"}, dir.path());
    // The offsets need all eight digits, and the length 15 is padded to four.
    EXPECT_EQ(result.out, "sizeofs: 000c fofs: fffffff0 nofs: ffffffff fsize: 000f\nname : A.BIN\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Names only: a comparison of whole trees would read the archive's four gibibytes.
    EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"A.BIN", "arc"}));
    EXPECT_EQ(std::filesystem::file_size(archive), largest);
    // The archive is too large to compare whole, so its size and its two written ends stand for
    // it.
    EXPECT_EQ(bytes_at(archive, 0, table.size()), table);
    // Asks for 64 bytes where 15 are left, so that anything behind the member would show as well.
    EXPECT_EQ(bytes_at(archive, largest - member.size(), 64), member);
    // The member's last byte lies at 0xFFFFFFFE, so a position that wrapped at 32 bits would give
    // other bytes or none.
    EXPECT_EQ(read_bytes(dir.path() / "A.BIN"), member);
}
}  // namespace
}  // namespace kit::test

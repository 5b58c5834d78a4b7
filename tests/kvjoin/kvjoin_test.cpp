#include "join/part_file.hpp"
#include "tests/support/big_file.hpp"
#include "tests/support/case.hpp"
#include "tests/support/os_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit::test {
namespace {

const std::string header = "Size  Offset Name\n-------------------------\n";
const std::string rule = "-------------------------\n";

// The container kvcut cuts into A, B and C, behind a prefix of its own.
const std::string prefix("HEAD\0\1Lz", 8);
const std::string a = "Lzs1aaaa";
const std::string b = "Lzs1bb";
const std::string c = "Lzs1";
const std::string container = prefix + a + b + c;
const std::string listing = header + "    8 0x0008 BGM00.ZMD\n    6 0x0010 BGM01.ZMD\n    4 0x0016 BGM02.ZMD\n" + rule;
const FileTree cut = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", a}, {"BGM01.ZMD", b}, {"BGM02.ZMD", c}};

const std::string usage = "usage: kvjoin [--pieces N] [NAME]\n";

// Longer than the blocks the files are read in: a prefix whose first signature straddles the end of the first
// block, and a piece whose second signature does.
const std::string long_prefix(kit::block_size - 2, 'p');
const std::string long_piece = "Lzs1" + std::string(kit::block_size, 'x');
const std::string straddling = "Lzs1" + std::string(kit::block_size - 6, 'x') + "Lzs1" + "x";
const std::string changed_b = "Lzs1a longer piece";

class Kvjoin : public testing::TestWithParam<ProgramCase> {};

TEST_P(Kvjoin, Runs) { check_case("kvjoin", GetParam()); }

const ProgramCase cases[] = {
    {.name = "unchanged_pieces_give_the_container_back", .before = cut, .out = listing, .after = cut},
    {.name = "changed_piece_keeps_the_prefix",
     .before = with(cut, "BGM01.ZMD", changed_b),
     .out = header + "    8 0x0008 BGM00.ZMD\n   18 0x0010 BGM01.ZMD\n    4 0x0022 BGM02.ZMD\n" + rule,
     .after = with(with(cut, "BGM01.ZMD", changed_b), "ALL_ZMD.DAT", prefix + a + changed_b + c)},
    {.name = "new_container_has_no_prefix",
     .before = without(cut, "ALL_ZMD.DAT"),
     .out = header + "    8 0x0000 BGM00.ZMD\n    6 0x0008 BGM01.ZMD\n    4 0x000e BGM02.ZMD\n" + rule,
     .after = with(cut, "ALL_ZMD.DAT", a + b + c)},
    {.name = "container_of_another_name",
     .args = {"OTHER.DAT"},
     .before = {{"OTHER.DAT", "old" + a}, {"BGM00.ZMD", b}},
     .out = header + "    6 0x0003 BGM00.ZMD\n" + rule,
     .after = {{"OTHER.DAT", "old" + b}, {"BGM00.ZMD", b}}},
    {.name = "container_without_signature_is_all_prefix",
     .args = {"--pieces", "1"},
     .before = {{"ALL_ZMD.DAT", "no signature"}, {"BGM00.ZMD", a}},
     .out = header + "    8 0x000c BGM00.ZMD\n" + rule,
     .after = {{"ALL_ZMD.DAT", "no signature" + a}, {"BGM00.ZMD", a}}},
    {.name = "pieces_option_takes_another_number",
     .args = {"--pieces", "4"},
     .before = with(cut, "BGM03.ZMD", a),
     .out = header + "    8 0x0008 BGM00.ZMD\n    6 0x0010 BGM01.ZMD\n    4 0x0016 BGM02.ZMD\n"
                     "    8 0x001a BGM03.ZMD\n" + rule,
     .after = with(with(cut, "BGM03.ZMD", a), "ALL_ZMD.DAT", container + a)},
    {.name = "long_prefix_and_piece",
     .before = {{"ALL_ZMD.DAT", long_prefix + a + b}, {"BGM00.ZMD", long_piece}, {"BGM01.ZMD", b}},
     .out = header + "262148 0x3fffe BGM00.ZMD\n    6 0x80002 BGM01.ZMD\n" + rule,
     .after = {{"ALL_ZMD.DAT", long_prefix + long_piece + b}, {"BGM00.ZMD", long_piece}, {"BGM01.ZMD", b}}},
    {.name = "second_signature_across_blocks",
     .before = with(cut, "BGM01.ZMD", straddling),
     .out = "BGM01.ZMD: holds a second \"Lzs1\" at offset 0x3fffe\n",
     .status = 1,
     .after = with(cut, "BGM01.ZMD", straddling)},
    {.name = "missing_piece",
     .before = without(cut, "BGM01.ZMD"),
     .out = "BGM01.ZMD: is missing (ALL_ZMD.DAT takes BGM00.ZMD to BGM02.ZMD)\n",
     .status = 1,
     .after = without(cut, "BGM01.ZMD")},
    {.name = "piece_beyond_the_container",
     .before = with(cut, "BGM03.ZMD", a),
     .out = "BGM03.ZMD: is beyond the last piece (ALL_ZMD.DAT takes BGM00.ZMD to BGM02.ZMD); "
            "--pieces N joins another number\n",
     .status = 1,
     .after = with(cut, "BGM03.ZMD", a)},
    {.name = "fewer_pieces_than_asked",
     .args = {"--pieces", "4"},
     .before = cut,
     .out = "BGM03.ZMD: is missing (ALL_ZMD.DAT takes BGM00.ZMD to BGM03.ZMD)\n",
     .status = 1,
     .after = cut},
    {.name = "gap_before_a_piece_of_a_new_container",
     .before = {{"BGM00.ZMD", a}, {"BGM02.ZMD", c}},
     .out = "BGM02.ZMD: comes after the missing BGM01.ZMD\n",
     .status = 1,
     .after = {{"BGM00.ZMD", a}, {"BGM02.ZMD", c}}},
    {.name = "no_pieces", .out = "ALL_ZMD.DAT: no pieces to join: BGM00.ZMD is missing\n", .status = 1},
    {.name = "names_kvcut_never_writes_are_no_pieces",
     .before = {{"BGM0.ZMD", a}, {"BGM000.ZMD", a}, {"BGM00.ZMD.bak", a}},
     .out = "ALL_ZMD.DAT: no pieces to join: BGM00.ZMD is missing\n",
     .status = 1,
     .after = {{"BGM0.ZMD", a}, {"BGM000.ZMD", a}, {"BGM00.ZMD.bak", a}}},
    {.name = "piece_without_signature",
     .before = with(cut, "BGM02.ZMD", "Lzs"),
     .out = "BGM02.ZMD: does not begin with \"Lzs1\"\n",
     .status = 1,
     .after = with(cut, "BGM02.ZMD", "Lzs")},
    {.name = "piece_with_a_second_signature",
     .before = with(cut, "BGM01.ZMD", "Lzs1xLzs1"),
     .out = "BGM01.ZMD: holds a second \"Lzs1\" at offset 0x5\n",
     .status = 1,
     .after = with(cut, "BGM01.ZMD", "Lzs1xLzs1")},
    {.name = "piece_that_is_a_folder",
     .before = with(without(cut, "BGM01.ZMD"), "BGM01.ZMD/", ""),
     .out = "BGM01.ZMD: not a plain file\n",
     .status = 1,
     .after = with(without(cut, "BGM01.ZMD"), "BGM01.ZMD/", "")},
    {.name = "container_that_is_a_folder",
     .before = {{"ALL_ZMD.DAT/", ""}, {"BGM00.ZMD", a}},
     .out = "ALL_ZMD.DAT: not a plain file\n",
     .status = 1,
     .after = {{"ALL_ZMD.DAT/", ""}, {"BGM00.ZMD", a}}},
    {.name = "container_that_is_a_piece",
     .args = {"BGM00.ZMD"},
     .before = {{"BGM00.ZMD", a}},
     .out = "BGM00.ZMD: is BGM00.ZMD itself\n",
     .status = 1,
     .after = {{"BGM00.ZMD", a}}},
    // A full disk: the listing is out, the container as it was and nothing left beside it.
    {.name = "failed_write_keeps_the_container",
     .before = with(cut, "BGM01.ZMD", changed_b),
     .out = header + "    8 0x0008 BGM00.ZMD\n   18 0x0010 BGM01.ZMD\n    4 0x0022 BGM02.ZMD\n" + rule +
            "ALL_ZMD.DAT: cannot write: File too large\n",
     .status = 1,
     .after = with(cut, "BGM01.ZMD", changed_b),
     .options = {.file_size_limit = 20}},
    {.name = "listing_that_cannot_be_written_keeps_the_container",
     .before = with(cut, "BGM01.ZMD", changed_b),
     .status = 1,
     .after = with(cut, "BGM01.ZMD", changed_b),
     .options = {.file_size_limit = std::nullopt, .stdout_fault = StdoutFault::full_device}},
    {.name = "two_names_are_a_usage_error", .args = {"A", "B"}, .before = cut, .out = usage, .status = 2,
     .after = cut},
    {.name = "pieces_zero_is_a_usage_error", .args = {"--pieces", "0"}, .before = cut, .out = usage, .status = 2,
     .after = cut},
    {.name = "pieces_without_number_is_a_usage_error", .args = {"--pieces"}, .before = cut, .out = usage,
     .status = 2, .after = cut},
    {.name = "help",
     .args = {"--help"},
     .before = cut,
     .out = usage +
            "  kvjoin             join BGM00.ZMD, BGM01.ZMD, ... here into ALL_ZMD.DAT, the inverse of kvcut "
            "(replaced)\n"
            "  kvjoin NAME        join them into the container NAME\n"
            "  kvjoin --pieces N  join N pieces where the container held another number\n"
            "  kvjoin --help      show this text\n"
            "  kvjoin --version   show the kit's name and version\n"
            "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
            "More in the manual page kvjoin(1) and in the kit's README.md.\n",
     .after = cut},
};

INSTANTIATE_TEST_SUITE_P(Cases, Kvjoin, testing::ValuesIn(cases), case_name);

// Joined and cut again, 101 pieces (BGM100.ZMD after BGM99.ZMD) come back as they went in.
TEST(KvjoinRoundTrip, CutGivesThePiecesBack) {
    TempDir dir;
    FileTree pieces;
    for (int index = 0; index < 101; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "BGM%02d.ZMD", index);
        pieces[name] = "Lzs1" + std::string(static_cast<std::size_t>(index), static_cast<char>(index));
    }
    dir.put(pieces);
    const RunResult joined = run_program(program_path("kvjoin"), {}, dir.path());
    ASSERT_EQ(joined.status, 0);
    const std::string joined_container = read_bytes(dir.path() / "ALL_ZMD.DAT");
    const RunResult cut_again = run_program(program_path("kvcut"), {}, dir.path());
    EXPECT_EQ(cut_again.out, joined.out);
    EXPECT_EQ(dir.tree(), with(pieces, "ALL_ZMD.DAT", joined_container));
}


// Positions are 32-bit: two pieces of 2 GiB make a container of exactly 4 GiB, refused before anything is read
// or written. Sparse, so that they cost no disk.
TEST(KvjoinProgram, RefusesAResultOfFourGibibytes) {
    TempDir dir;
    for (const char* piece : {"BGM00.ZMD", "BGM01.ZMD"}) put_sparse(dir.path() / piece, 0x80000000, "Lzs1");
    RunResult result = run_program(program_path("kvjoin"), {}, dir.path());
    EXPECT_EQ(result.out, "ALL_ZMD.DAT: the result would be 4 GiB or larger\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"BGM00.ZMD", "BGM01.ZMD"}));
}
}  // namespace
}  // namespace kit::test

/*
 * Checks kvjoin, which rebuilds a container from the piece files kvcut cuts: what stands before
 * the old container's first signature is kept, and the pieces follow it in number order. The
 * constants build one small container and its pieces, then long or damaged variants of them, and
 * the rows of `cases()` combine these into a folder before the run, the expected output and
 * status, and the folder after it. `Kvjoin` is run once for each row. Two further tests stand
 * outside the table: a round trip through kvjoin and kvcut, and the refusal of a result that
 * 32-bit positions cannot cover.
 */
#include "join/part_file.hpp"
#include "tests/kvjoin/piece.hpp"
#include "tests/support/big_file.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kit::test {
namespace {



// The container kvcut cuts into A, B and C, behind a prefix of its own.
const std::string prefix("HEAD\0\1Lz", 8);
// 13 bytes: the signature (4), the content's size (4), one flag byte and four literals. The
// offsets in the expected listings build on this length.
const std::string a = piece("aaaa");
// 11 bytes, since two literals still need a flag byte of their own: 4 + 4 + 1 + 2.
const std::string b = piece("bb");
// Empty content needs no flag byte, so this piece is nothing but its 8 header bytes.
const std::string c = piece("");
// The pieces start at 8, 8 + 13 = 21 (0x15) and 21 + 11 = 32 (0x20), and the container ends at 40
// (0x28), which is where a fourth piece lands when `--pieces 4` asks for one. Globals of one
// source file are initialized in the order they are written, so this line has to stay below the
// four strings it joins.
const std::string container = prefix + a + b + c;
// Each line takes the size first, then the offset. The numbers are written out rather than taken
// from the strings, so a change to `prefix`, `a`, `b` or `c` has to be carried over here and into
// the rows by hand.
const std::string listing = kvcut_header + kvcut_line(13, 8, "BGM00.ZMD") + kvcut_line(11, 0x15, "BGM01.ZMD") +
                            kvcut_line(8, 0x20, "BGM02.ZMD") + kvcut_rule;
// The folder as kvcut leaves it: the container and its three pieces, all in agreement. Most rows
// start from it and change one entry; being const, it is the same for every row.
const FileTree cut = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", a}, {"BGM01.ZMD", b}, {"BGM02.ZMD", c}};

// Expected word for word, with status 2, by the rows whose arguments are refused. The help row
// takes its text from the table of programs instead, so a new option has to be added here as well.
const std::string usage = "usage: kvjoin [--new] [--pieces N] [--as-is PIECE]... [NAME]\n";

// Longer than the blocks the files are read in: a prefix whose first signature straddles the end of the first
// block, and a piece whose second signature does.
const std::string long_prefix(kit::block_size - 2, 'p');
// The content alone fills a block, so the header and flag bytes push the piece past it and no
// single block can hold the whole file.
const std::string long_piece = piece(std::string(kit::block_size, 'x'));
// The second signature starts at 4 + (block_size - 6) = block_size - 2, leaving "Lz" at the end of
// one block and "s1" at the start of the next. A search that looked at each block by itself would
// miss it. The rows write this offset as 0x3fffe, so they depend on a block of 0x40000 bytes and
// must follow if that size changes.
const std::string straddling = "Lzs1" + std::string(kit::block_size - 6, 'x') + "Lzs1" + "x";
// Fourteen literals take two flag bytes, one for each group of up to eight, so the piece has 8 + 2
// + 14 = 24 bytes. That is 13 more than `b`, which moves BGM02.ZMD from 0x20 to 0x2d.
const std::string changed_b = piece("a longer piece");
const std::string changed_listing = kvcut_header + kvcut_line(13, 8, "BGM00.ZMD") + kvcut_line(24, 0x15, "BGM01.ZMD") +
                                    kvcut_line(8, 0x2d, "BGM02.ZMD") + kvcut_rule;
// Pieces that no longer decode as they should: cut short between items (as an interrupted kvcut leaves one), and
// one of the old piece's size whose header states more than its stream gives.
const std::string truncated_b = piece("bbbbbbbbbbbb").substr(0, 17);
// 4 + 4 + 3 = 11 bytes, as many as `b`, so comparing sizes would take it for the unchanged piece;
// only its bytes tell the two apart.
const std::string same_size_b = "Lzs1" + std::string("\0\0\0\x09", 4) + literal_stream("bb");
// Pieces longer than a block, compared with the old ones block by block: one that is no stream, unchanged, and a
// clean one changed in its last block only (its last group's flag byte now makes references of its literals).
const std::string long_plain = "Lzs1" + std::string(kit::block_size + 10, 'x');
// With a block of 0x40000 bytes the content is 262244 bytes long, which leaves 4 literals after
// the last full group of eight. The piece therefore ends in one flag byte and four literals.
const std::string long_clean = piece(std::string(kit::block_size + 100, 'y'));
// Those last five bytes put the flag byte at size - 5. Changing the extra 100 bytes of
// `long_clean` to a number with another remainder modulo 8 would move it, and the replacement
// would then hit something else.
const std::string long_spoilt = std::string(long_clean).replace(long_clean.size() - 5, 1, 1, '\0');
// BGM00.ZMD would fail a stream test, as its size field and data are just 'x'. It stays unchanged
// in both rows that use this folder, so a message that names BGM01.ZMD, or none at all, shows that
// BGM00.ZMD was passed over.
const FileTree long_cut = {
    {"ALL_ZMD.DAT", prefix + long_plain + long_clean}, {"BGM00.ZMD", long_plain}, {"BGM01.ZMD", long_clean}};
// A container whose pieces are no streams at all.
const std::string plain_container = prefix + "Lzs1aaaa" + b;

// Holds no state of its own: whatever a test needs comes with its row, so rows can be added,
// removed or reordered freely.
class Kvjoin : public testing::TestWithParam<ProgramCase> {};

// One body serves success, refusal and simulated faults alike, because the row also carries the
// arguments, the status and the run options.
TEST_P(Kvjoin, Runs) { check_case("kvjoin", GetParam()); }

// Made when the suite is registered, not while the test's globals are made: the help is that of kvjoin's row of
// the table of programs, made in another file.
std::vector<ProgramCase> cases() {
    // In every row with status 1 or 2 the folder after the run equals the one before it: a refused
    // or failed join must neither touch the old container nor leave a new file behind. A row that
    // succeeds shows the new offsets instead; `truncated_b`, for example, has 17 bytes, so
    // BGM02.ZMD moves to 0x15 + 17 = 0x26. With `--new` there is no prefix and the first piece is
    // at 0. Designated initializers must follow the order in which the fields are declared, so
    // `.status` goes before `.after` and `.options` comes last.
    return {
        {.name = "unchanged_pieces_give_the_container_back", .before = cut, .out = listing, .after = cut},
        {.name = "changed_piece_keeps_the_prefix",
         .before = with(cut, "BGM01.ZMD", changed_b),
         .out = changed_listing,
         .after = with(with(cut, "BGM01.ZMD", changed_b), "ALL_ZMD.DAT", prefix + a + changed_b + c)},
        {.name = "new_container_has_no_prefix",
         .args = {"--new"},
         .before = without(cut, "ALL_ZMD.DAT"),
         .out = kvcut_header + kvcut_line(13, 0, "BGM00.ZMD") + kvcut_line(11, 0xd, "BGM01.ZMD") +
                kvcut_line(8, 0x18, "BGM02.ZMD") + kvcut_rule,
         .after = with(cut, "ALL_ZMD.DAT", a + b + c)},
        {.name = "new_container_of_another_name",
         .args = {"--new", "NEW.DAT"},
         .before = {{"BGM00.ZMD", b}},
         .out = kvcut_header + kvcut_line(11, 0, "BGM00.ZMD") + kvcut_rule,
         .after = {{"NEW.DAT", b}, {"BGM00.ZMD", b}}},
        {.name = "missing_container_is_not_made",
         .before = without(cut, "ALL_ZMD.DAT"),
         .out = "ALL_ZMD.DAT: no such container; kvjoin --new ALL_ZMD.DAT makes a new one from the pieces\n",
         .status = 1,
         .after = without(cut, "ALL_ZMD.DAT")},
        {.name = "mistyped_container_is_not_made",
         .args = {"ALL_ZMD.DTA"},
         .before = cut,
         .out = "ALL_ZMD.DTA: no such container; kvjoin --new ALL_ZMD.DTA makes a new one from the pieces\n",
         .status = 1,
         .after = cut},
        {.name = "new_container_over_an_old_one",
         .args = {"--new"},
         .before = cut,
         .out = "ALL_ZMD.DAT: exists already; kvjoin --new makes only new containers\n",
         .status = 1,
         .after = cut},
        {.name = "truncated_piece",
         .before = with(cut, "BGM01.ZMD", truncated_b),
         .out = "BGM01.ZMD: is not a clean stream (truncated); recompress its content with drenc, or --as-is BGM01.ZMD "
                "joins it as it is\n",
         .status = 1,
         .after = with(cut, "BGM01.ZMD", truncated_b)},
        {.name = "truncated_piece_as_is",
         .args = {"--as-is", "BGM01.ZMD"},
         .before = with(cut, "BGM01.ZMD", truncated_b),
         .out = kvcut_header + kvcut_line(13, 8, "BGM00.ZMD") + kvcut_line(17, 0x15, "BGM01.ZMD") +
                kvcut_line(8, 0x26, "BGM02.ZMD") + kvcut_rule,
         .after = with(with(cut, "BGM01.ZMD", truncated_b), "ALL_ZMD.DAT", prefix + a + truncated_b + c)},
        {.name = "changed_piece_of_the_old_size",
         .before = with(cut, "BGM01.ZMD", same_size_b),
         .out = "BGM01.ZMD: is not a clean stream (truncated); recompress its content with drenc, or --as-is BGM01.ZMD "
                "joins it as it is\n",
         .status = 1,
         .after = with(cut, "BGM01.ZMD", same_size_b)},
        {.name = "long_unchanged_piece_is_not_tested",
         .before = long_cut,
         .out = kvcut_header + kvcut_line(long_plain.size(), 8, "BGM00.ZMD") +
                kvcut_line(long_clean.size(), 8 + long_plain.size(), "BGM01.ZMD") + kvcut_rule,
         .after = long_cut},
        {.name = "long_piece_changed_in_its_last_block",
         .before = with(long_cut, "BGM01.ZMD", long_spoilt),
         .out = "BGM01.ZMD: is not a clean stream (surplus); recompress its content with drenc, or --as-is BGM01.ZMD "
                "joins it as it is\n",
         .status = 1,
         .after = with(long_cut, "BGM01.ZMD", long_spoilt)},
        {.name = "broken_piece_of_a_new_container",
         .args = {"--new"},
         .before = {{"BGM00.ZMD", a}, {"BGM01.ZMD", "Lzs1"}},
         .out = "BGM01.ZMD: is not a clean stream (broken); recompress its content with drenc, or --as-is BGM01.ZMD "
                "joins it as it is\n",
         .status = 1,
         .after = {{"BGM00.ZMD", a}, {"BGM01.ZMD", "Lzs1"}}},
        // Only a changed piece is tested: one that was never a stream goes back as it was.
        {.name = "unchanged_pieces_are_not_tested",
         .before = {{"ALL_ZMD.DAT", plain_container}, {"BGM00.ZMD", "Lzs1aaaa"}, {"BGM01.ZMD", changed_b}},
         .out = kvcut_header + kvcut_line(8, 8, "BGM00.ZMD") + kvcut_line(24, 0x10, "BGM01.ZMD") + kvcut_rule,
         .after = {{"ALL_ZMD.DAT", prefix + "Lzs1aaaa" + changed_b},
                   {"BGM00.ZMD", "Lzs1aaaa"},
                   {"BGM01.ZMD", changed_b}}},
        {.name = "container_of_another_name",
         .args = {"OTHER.DAT"},
         .before = {{"OTHER.DAT", "old" + a}, {"BGM00.ZMD", b}},
         .out = kvcut_header + kvcut_line(11, 3, "BGM00.ZMD") + kvcut_rule,
         .after = {{"OTHER.DAT", "old" + b}, {"BGM00.ZMD", b}}},
        {.name = "container_without_signature_is_all_prefix",
         .args = {"--pieces", "1"},
         .before = {{"ALL_ZMD.DAT", "no signature"}, {"BGM00.ZMD", a}},
         .out = kvcut_header + kvcut_line(13, 0xc, "BGM00.ZMD") + kvcut_rule,
         .after = {{"ALL_ZMD.DAT", "no signature" + a}, {"BGM00.ZMD", a}}},
        {.name = "pieces_option_takes_another_number",
         .args = {"--pieces", "4"},
         .before = with(cut, "BGM03.ZMD", a),
         .out = kvcut_header + kvcut_line(13, 8, "BGM00.ZMD") + kvcut_line(11, 0x15, "BGM01.ZMD") +
                kvcut_line(8, 0x20, "BGM02.ZMD") + kvcut_line(13, 0x28, "BGM03.ZMD") + kvcut_rule,
         .after = with(with(cut, "BGM03.ZMD", a), "ALL_ZMD.DAT", container + a)},
        {.name = "long_prefix_and_piece",
         .before = {{"ALL_ZMD.DAT", long_prefix + a + b}, {"BGM00.ZMD", long_piece}, {"BGM01.ZMD", b}},
         .out = kvcut_header + kvcut_line(long_piece.size(), 0x3fffe, "BGM00.ZMD") +
                kvcut_line(11, 0x3fffe + long_piece.size(), "BGM01.ZMD") + kvcut_rule,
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
        {.name = "piece_beyond_those_asked_for",
         .args = {"--pieces", "2"},
         .before = cut,
         .out = "BGM02.ZMD: is beyond the 2 pieces --pieces asks for (ALL_ZMD.DAT takes BGM00.ZMD to BGM01.ZMD); "
                "move it out of the folder, or ask for more pieces\n",
         .status = 1,
         .after = cut},
        {.name = "file_without_signature_is_no_container",
         .args = {"SCRIPT.ARC"},
         .before = {{"SCRIPT.ARC", "no signature"}, {"SCENE00.LZ", "member"}},
         .out = "SCRIPT.ARC: holds no \"Lzs1\", so it is no container of pieces (a table archive is rebuilt by mljoin "
                "SCRIPT.ARC); --pieces N joins N pieces after its bytes\n",
         .status = 1,
         .after = {{"SCRIPT.ARC", "no signature"}, {"SCENE00.LZ", "member"}}},
        {.name = "file_without_signature_beside_pieces",
         .args = {"SCRIPT.ARC"},
         .before = {{"SCRIPT.ARC", "no signature"}, {"BGM00.ZMD", a}},
         .out = "SCRIPT.ARC: holds no \"Lzs1\", so it is no container of pieces (a table archive is rebuilt by mljoin "
                "SCRIPT.ARC); --pieces N joins N pieces after its bytes\n",
         .status = 1,
         .after = {{"SCRIPT.ARC", "no signature"}, {"BGM00.ZMD", a}}},
        {.name = "fewer_pieces_than_asked",
         .args = {"--pieces", "4"},
         .before = cut,
         .out = "BGM03.ZMD: is missing (ALL_ZMD.DAT takes BGM00.ZMD to BGM03.ZMD)\n",
         .status = 1,
         .after = cut},
        {.name = "gap_before_a_piece_of_a_new_container",
         .args = {"--new"},
         .before = {{"BGM00.ZMD", a}, {"BGM02.ZMD", c}},
         .out = "BGM02.ZMD: comes after the missing BGM01.ZMD\n",
         .status = 1,
         .after = {{"BGM00.ZMD", a}, {"BGM02.ZMD", c}}},
        {.name = "no_pieces",
         .args = {"--new"},
         .out = "ALL_ZMD.DAT: no pieces to join: BGM00.ZMD is missing\n",
         .status = 1},
        {.name = "names_kvcut_never_writes_are_no_pieces",
         .args = {"--new"},
         .before = {{"BGM0.ZMD", a}, {"BGM000.ZMD", a}, {"BGM00.ZMD.bak", a}},
         .out = "ALL_ZMD.DAT: no pieces to join: BGM00.ZMD is missing\n",
         .status = 1,
         .after = {{"BGM0.ZMD", a}, {"BGM000.ZMD", a}, {"BGM00.ZMD.bak", a}}},
        {.name = "piece_without_signature",
         .before = with(cut, "BGM02.ZMD", "Lzs"),
         .out = "BGM02.ZMD: does not begin with \"Lzs1\"; recompress it with drenc BGM02.ZMD\n",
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
         .out = changed_listing + "ALL_ZMD.DAT: cannot write: File too large\n",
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
         .out = kit_program("kvjoin").help,
         .after = cut},
    };
}

// `ValuesIn` copies the rows, so the temporary vector may go once they are registered. GoogleTest
// requires the names that `case_name` returns to be unique and to consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Kvjoin, testing::ValuesIn(cases()), case_name);

// Joined and cut again, 101 pieces (BGM100.ZMD after BGM99.ZMD) come back as they went in.
TEST(KvjoinRoundTrip, CutGivesThePiecesBack) {
    // Starts without a container, so the one cut later can only be kvjoin's.
    TempDir dir;
    FileTree pieces;
    // Index 100 is the first to need three digits; `%02d` sets only a minimum width, so it gives
    // BGM100.ZMD. Sorted as text, that name would come before BGM11.ZMD, so a join in text order
    // would put the pieces in the wrong places.
    for (int index = 0; index < 101; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "BGM%02d.ZMD", index);
        // Piece n holds n bytes of value n, from the empty piece 0 to 100 bytes in the last. No
        // two are alike, so a swapped, lost or shifted piece shows up in the comparison of the
        // folders.
        pieces[name] = piece(std::string(static_cast<std::size_t>(index), static_cast<char>(index)));
    }
    dir.put(pieces);
    const RunResult joined = run_program(program_path("kvjoin"), {"--new"}, dir.path());
    // Stops here on failure, because the steps below need the container this run makes.
    ASSERT_EQ(joined.status, 0);
    // Read before kvcut runs, so that the last check also notices if cutting changes the
    // container.
    const std::string joined_container = read_bytes(dir.path() / "ALL_ZMD.DAT");
    const RunResult cut_again = run_program(program_path("kvcut"), {}, dir.path());
    // Sizes, offsets and names must agree line by line: what kvjoin says it wrote is what kvcut
    // finds by searching for signatures.
    EXPECT_EQ(cut_again.out, joined.out);
    // kvcut writes over the piece files that were joined, so this compares its own output with the
    // pieces as they were first made.
    EXPECT_EQ(dir.tree(), with(pieces, "ALL_ZMD.DAT", joined_container));
}


// Positions are 32-bit: two pieces of 2 GiB make a container of exactly 4 GiB, refused before anything is read
// or written. Sparse, so that they cost no disk.
TEST(KvjoinProgram, RefusesAResultOfFourGibibytes) {
    TempDir dir;
    // 2 * 0x80000000 is 0x100000000, one more than the largest 32-bit value, while each piece by
    // itself still fits. Only the sum can cause the refusal. Inside the loop `piece` is the file
    // name and hides the function of that name.
    for (const char* piece : {"BGM00.ZMD", "BGM01.ZMD"}) put_sparse(dir.path() / piece, 0x80000000, "Lzs1");
    RunResult result = run_program(program_path("kvjoin"), {"--new"}, dir.path());
    // The message is the whole output: the refusal comes before the listing, unlike a failed
    // write, which comes after it.
    EXPECT_EQ(result.out, "ALL_ZMD.DAT: the result would be 4 GiB or larger\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    // Neither a container nor a partly written file may be left beside the pieces. Only names are
    // compared, which avoids reading 4 GiB of zeros back.
    EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"BGM00.ZMD", "BGM01.ZMD"}));
}
}  // namespace
}  // namespace kit::test

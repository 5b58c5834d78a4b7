/*
 * Checks how find_piece cuts data at its signatures and how piece_line prints a piece. The cutting
 * cases are a table run as one parameterized test, each comparing the list of pieces from a full
 * walk; a piece runs from its signature to the next one or to the end of the data.
 */
#include "container/listing.hpp"
#include "container/split.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kit {

// Kept outside the unnamed namespace: GoogleTest finds it through Piece's own namespace, and would
// not look inside an unnamed one there.
void PrintTo(const Piece& piece, std::ostream* stream) {
    *stream << "{start " << piece.start << ", length " << piece.length << "}";
}

namespace {

// Every piece, found the way kvcut walks the data.
std::vector<Piece> pieces_of(const std::string& text) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<Piece> pieces;
    // Each search resumes at the end of the last piece, which is where the next signature begins.
    for (auto piece = find_piece(data, 0); piece; piece = find_piece(data, piece->end())) pieces.push_back(*piece);
    return pieces;
}

// Each position must leave room for four bytes, or the replacement would change the size.
std::string with_signatures_at(std::size_t size, const std::vector<std::size_t>& positions) {
    std::string data(size, '.');
    for (std::size_t position : positions) data.replace(position, 4, "Lzs1");
    return data;
}

struct SplitCase {
    std::string name;
    std::string data;
    std::vector<Piece> pieces;
};

void PrintTo(const SplitCase& split_case, std::ostream* stream) { *stream << split_case.name; }

class FindPiece : public testing::TestWithParam<SplitCase> {};

TEST_P(FindPiece, CutsAtEverySignature) { EXPECT_EQ(pieces_of(GetParam().data), GetParam().pieces); }

// In the worked example the lengths are the gaps between signatures: 0x0800 - 0x0010 = 2032,
// 0x1000 - 0x0800 = 2048, and 0x1300 - 0x1000 = 768 to the end.
const SplitCase split_cases[] = {
    {"empty", "", {}},
    {"no_signature", "no signature here", {}},
    {"near_misses_only", "Lzs0 lzs1 LZS1 Lz s1 zs1 Lzs", {}},
    {"signature_alone", "Lzs1", {{0, 4}}},
    {"signature_at_start", "Lzs1abc", {{0, 7}}},
    {"bytes_before_the_first_belong_to_none", "head+Lzs1ab", {{5, 6}}},
    {"signature_at_the_last_place_it_fits", "abcLzs1", {{3, 4}}},
    {"two_in_a_row", "Lzs1Lzs1", {{0, 4}, {4, 4}}},
    // A first byte that leads nowhere must not hide the signature right behind it.
    {"after_L", "LLzs1", {{1, 4}}},
    {"after_Lz", "xLzLzs1", {{3, 4}}},
    {"after_Lzs", "Lzs1Lzs_Lzs1", {{0, 8}, {8, 4}}},
    {"trailing_L_stays_in_the_last_piece", "Lzs1xL", {{0, 6}}},
    {"trailing_Lz_stays_in_the_last_piece", "Lzs1xLz", {{0, 7}}},
    {"trailing_Lzs_stays_in_the_last_piece", "Lzs1xLzs", {{0, 8}}},
    {"worked_example",
     with_signatures_at(0x1300, {0x0010, 0x0800, 0x1000}),
     {{0x0010, 2032}, {0x0800, 2048}, {0x1000, 768}}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
std::string split_case_name(const testing::TestParamInfo<SplitCase>& case_info) { return case_info.param.name; }

INSTANTIATE_TEST_SUITE_P(Split, FindPiece, testing::ValuesIn(split_cases), split_case_name);

// Sizes no end-to-end fixture reaches cheaply: a length past the signed 32-bit range and eight hexadecimal digits.
TEST(PieceLine, ShowsEveryDigit) {
    // The length is padded to five places and the start to four hexadecimal digits; both are
    // minimums, which larger values widen.
    EXPECT_EQ(piece_line({0x0010, 2032}, "BGM00.ZMD"), " 2032 0x0010 BGM00.ZMD\n");
    EXPECT_EQ(piece_line({0, 0x80000000}, "BGM00.ZMD"), "2147483648 0x0000 BGM00.ZMD\n");
    EXPECT_EQ(piece_line({0xFFFFFFF0, 16}, "BGM100.ZMD"), "   16 0xfffffff0 BGM100.ZMD\n");
}

}  // namespace
}  // namespace kit

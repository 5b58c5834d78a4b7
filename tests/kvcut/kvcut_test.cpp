#include "tests/support/big_file.hpp"
#include "tests/support/case.hpp"
#include "tests/support/links.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/program_texts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kit::test {
namespace {

// Data full of near misses: every third byte is an 'L', so no "Lzs1" can form between them.
std::string near_misses(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = i % 3 == 0 ? 'L' : static_cast<char>("zs1_"[i % 4]);
    return data;
}

std::string with_signatures_at(std::size_t size, const std::vector<std::size_t>& positions) {
    std::string data = near_misses(size);
    for (std::size_t position : positions) data.replace(position, 4, "Lzs1");
    return data;
}

const std::string example = with_signatures_at(0x1300, {0x0010, 0x0800, 0x1000});
const std::string three_pieces = with_signatures_at(40, {0, 10, 30});  // 10, 20 and 10 bytes

// One file of 101 signatures: the last piece's name and line are as wide as the name needs.
ProgramCase hundred_and_one_pieces() {
    ProgramCase test_case{.name = "hundred_and_first_piece_is_BGM100"};
    std::string data;
    for (int index = 0; index < 101; ++index) data += "Lzs1";
    test_case.before = {{"ALL_ZMD.DAT", data}};
    test_case.after = test_case.before;
    test_case.out = kvcut_header;
    for (int index = 0; index < 101; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "BGM%02d.ZMD", index);
        test_case.after[name] = "Lzs1";
        if (index >= 99) continue;
        test_case.out += kvcut_line(4, 4 * static_cast<std::size_t>(index), name);
    }
    test_case.out += "    4 0x018c BGM99.ZMD\n    4 0x0190 BGM100.ZMD\n" + kvcut_rule;
    return test_case;
}

ProgramCase trailing(const std::string& tail) {
    return {.name = "trailing_" + tail + "_stays_in_the_last_piece",
            .before = {{"ALL_ZMD.DAT", "Lzs1-" + tail}},
            .out = kvcut_header + "    " + std::to_string(5 + tail.size()) + " 0x0000 BGM00.ZMD\n" + kvcut_rule,
            .after = {{"ALL_ZMD.DAT", "Lzs1-" + tail}, {"BGM00.ZMD", "Lzs1-" + tail}}};
}

// Options and more than one name never start a cut: the pieces that a modder has decompressed since stay.
ProgramCase usage_case(const std::string& name, std::vector<std::string> args) {
    const FileTree files = {
        {"ALL_ZMD.DAT", "Lzs1abc"}, {"other.dat", "Lzs1"}, {"-x.dat", "Lzs1"}, {"BGM00.ZMD", "plain"}};
    return {.name = "usage_for_" + name,
            .args = std::move(args),
            .before = files,
            .out = "usage: kvcut [CONTAINER]\n",
            .status = 2,
            .after = files};
}

class Kvcut : public testing::TestWithParam<ProgramCase> {};

TEST_P(Kvcut, Runs) { check_case("kvcut", GetParam()); }

const ProgramCase cases[] = {
    {.name = "worked_example",
     .before = {{"ALL_ZMD.DAT", example}},
     .out = kvcut_header + " 2032 0x0010 BGM00.ZMD\n 2048 0x0800 BGM01.ZMD\n  768 0x1000 BGM02.ZMD\n" + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", example},
               {"BGM00.ZMD", example.substr(0x0010, 2032)},
               {"BGM01.ZMD", example.substr(0x0800, 2048)},
               {"BGM02.ZMD", example.substr(0x1000, 768)}}},
    {.name = "one_name_is_the_container_to_cut",
     .args = {"other.dat"},
     .before = {{"ALL_ZMD.DAT", "Lzs1abc"}, {"other.dat", "Lzs1xy"}},
     .out = kvcut_header + "    6 0x0000 BGM00.ZMD\n" + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", "Lzs1abc"}, {"other.dat", "Lzs1xy"}, {"BGM00.ZMD", "Lzs1xy"}}},
    {.name = "missing_named_container",
     .args = {"gone.dat"},
     .before = {{"ALL_ZMD.DAT", "Lzs1abc"}},
     .out = "catch gone.dat: " + file_not_found_text() + "\n",
     .after = {{"ALL_ZMD.DAT", "Lzs1abc"}}},
    // Its own second piece would overwrite what is still to be cut.
    {.name = "container_that_is_one_of_its_pieces_is_not_written",
     .args = {"BGM01.ZMD"},
     .before = {{"BGM01.ZMD", three_pieces}},
     .out = kvcut_header +
            "   10 0x0000 BGM00.ZMD\n   20 0x000a BGM01.ZMD\ncatch Cannot open or create file 'BGM01.ZMD'\n",
     .after = {{"BGM01.ZMD", three_pieces}, {"BGM00.ZMD", three_pieces.substr(0, 10)}}},
    // A sole --help or --version is answered (see the standard options' tests); anything else is refused.
    usage_case("help_and_version", {"--help", "--version"}),
    usage_case("short_help", {"-h"}),
    usage_case("dash", {"-"}),
    usage_case("dash_file", {"-x.dat"}),
    usage_case("two_names", {"ALL_ZMD.DAT", "other.dat"}),
    usage_case("name_and_option", {"other.dat", "--help"}),
    {.name = "truncates_an_older_longer_piece",
     .before = {{"ALL_ZMD.DAT", "Lzs1abc"}, {"BGM00.ZMD", "an older and longer piece"}},
     .out = kvcut_header + "    7 0x0000 BGM00.ZMD\n" + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", "Lzs1abc"}, {"BGM00.ZMD", "Lzs1abc"}}},
    {.name = "two_signatures_in_a_row",
     .before = {{"ALL_ZMD.DAT", "Lzs1Lzs1end"}},
     .out = kvcut_header + "    4 0x0000 BGM00.ZMD\n    7 0x0004 BGM01.ZMD\n" + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", "Lzs1Lzs1end"}, {"BGM00.ZMD", "Lzs1"}, {"BGM01.ZMD", "Lzs1end"}}},
    trailing("L"),
    trailing("Lz"),
    trailing("Lzs"),
    hundred_and_one_pieces(),
    {.name = "long_piece_beyond_0xFFFF",
     .before = {{"ALL_ZMD.DAT", with_signatures_at(0x10000 + 100004, {0x10000})}},
     .out = kvcut_header + "100004 0x10000 BGM00.ZMD\n" + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", with_signatures_at(0x10000 + 100004, {0x10000})},
               {"BGM00.ZMD", with_signatures_at(0x10000 + 100004, {0x10000}).substr(0x10000)}}},
    // Without a signature there is no piece: an existing piece file stays as it is.
    {.name = "no_signature_writes_nothing",
     .before = {{"ALL_ZMD.DAT", near_misses(1000) + "Lzs"}, {"BGM00.ZMD", "old"}},
     .out = kvcut_header + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", near_misses(1000) + "Lzs"}, {"BGM00.ZMD", "old"}}},
    {.name = "empty_file_writes_nothing",
     .before = {{"ALL_ZMD.DAT", ""}},
     .out = kvcut_header + kvcut_rule,
     .after = {{"ALL_ZMD.DAT", ""}}},
    {.name = "missing_file",
     .before = {{"BGM00.ZMD", "old"}},
     .out = "catch ALL_ZMD.DAT: " + file_not_found_text() + "\n",
     .after = {{"BGM00.ZMD", "old"}}},
    {.name = "directory_in_place_of_the_file",
     .before = {{"ALL_ZMD.DAT/", ""}},
     .out = "catch ALL_ZMD.DAT: " + folder_read_text() + "\n",
     .after = {{"ALL_ZMD.DAT/", ""}}},
    // The line of the piece is out before its file fails; the pieces before it stay, none after it is cut.
    {.name = "piece_file_that_cannot_be_created",
     .before = {{"ALL_ZMD.DAT", three_pieces}, {"BGM01.ZMD/", ""}},
     .out = kvcut_header +
            "   10 0x0000 BGM00.ZMD\n   20 0x000a BGM01.ZMD\ncatch Cannot open or create file 'BGM01.ZMD'\n",
     .after = {{"ALL_ZMD.DAT", three_pieces}, {"BGM00.ZMD", three_pieces.substr(0, 10)}, {"BGM01.ZMD/", ""}}},
    // A full disk after 16 bytes of a file: the piece keeps the bytes that reached it.
    {.name = "failed_write_keeps_what_was_written",
     .before = {{"ALL_ZMD.DAT", three_pieces}},
     .out = kvcut_header + "   10 0x0000 BGM00.ZMD\n   20 0x000a BGM01.ZMD\ncatch unable to write to stream\n",
     .after = {{"ALL_ZMD.DAT", three_pieces},
               {"BGM00.ZMD", three_pieces.substr(0, 10)},
               {"BGM01.ZMD", three_pieces.substr(10, 16)}},
     .options = {.file_size_limit = 16}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Kvcut, testing::ValuesIn(cases), case_name);

// Positions are 32-bit: a container of 4 GiB is refused before anything is cut. The file is sparse, so it costs
// no disk.
TEST(KvcutProgram, RefusesAContainerOfFourGibibytes) {
    TempDir dir;
    dir.put("ALL_ZMD.DAT", "Lzs1");
    const std::filesystem::path container = dir.path() / "ALL_ZMD.DAT";
    std::filesystem::resize_file(container, 0x100000000);
    RunResult result = run_program(program_path("kvcut"), {}, dir.path());
    EXPECT_EQ(result.out, "catch ALL_ZMD.DAT: File too large\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(std::filesystem::file_size(container), 0x100000000u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "BGM00.ZMD"));
}

// The container reached as one of its pieces through a link: that piece is not written, so the container keeps
// what is still to be cut.
TEST(KvcutProgram, NeverWritesAPieceOverTheContainerUnderAnyName) {
    for (const std::filesystem::file_type kind : link_kinds()) {
        TempDir dir;
        dir.put("BGM01.ZMD", three_pieces);
        make_link(kind, dir.path(), "BGM01.ZMD", "ALL_ZMD.DAT");
        const std::filesystem::path container = dir.path() / "ALL_ZMD.DAT";
        RunResult result = run_program(program_path("kvcut"), {}, dir.path());
        EXPECT_EQ(result.out, kvcut_header + "   10 0x0000 BGM00.ZMD\n   20 0x000a BGM01.ZMD\n"
                                             "catch Cannot open or create file 'BGM01.ZMD'\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(std::filesystem::symlink_status(container).type(), kind);
        EXPECT_EQ(dir.tree(), (FileTree{{"ALL_ZMD.DAT", three_pieces},
                                        {"BGM00.ZMD", three_pieces.substr(0, 10)},
                                        {"BGM01.ZMD", three_pieces}}));
    }
}


// One byte less is the largest container: its last two pieces end at offset 0xFFFFFFFF, which still fits. Only
// they are cut; the gigabytes of zeros before them belong to no piece.
TEST(KvcutProgram, CutsTheLargestContainerToItsLastByte) {
    constexpr std::uint64_t largest = 0xFFFFFFFF;
    const BigRun run(largest + (256 << 20), 0);
    if (!run.unsupported().empty()) GTEST_SKIP() << run.unsupported();
    TempDir dir(run.scratch());
    const std::filesystem::path container = dir.path() / "ALL_ZMD.DAT";
    const std::string pieces = "Lzs1abcdLzs1efghi";
    put_sparse(container, largest, {}, pieces);
    RunResult result = run_program(program_path("kvcut"), {}, dir.path());
    EXPECT_EQ(result.out, kvcut_header + "    8 0xffffffee BGM00.ZMD\n    9 0xfffffff6 BGM01.ZMD\n" + kvcut_rule);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"ALL_ZMD.DAT", "BGM00.ZMD", "BGM01.ZMD"}));
    EXPECT_EQ(std::filesystem::file_size(container), largest);
    EXPECT_EQ(bytes_at(container, largest - pieces.size(), 64), pieces);
    EXPECT_EQ(read_bytes(dir.path() / "BGM00.ZMD"), "Lzs1abcd");
    EXPECT_EQ(read_bytes(dir.path() / "BGM01.ZMD"), "Lzs1efghi");
}
}  // namespace
}  // namespace kit::test

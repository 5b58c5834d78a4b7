/*
 * Runs the compressors mlenc and drenc on file trees and compares what they print, their exit
 * status and the files they leave. Cases that hold for both are built for each program by cases_of
 * and paired with it in all_cases; those that hold for one program have a suite of their own.
 * Expected files come from shortest_file with the program's stream form, so no packed bytes are
 * written down here. The tests outside the tables cover a result known only by its properties, a
 * round trip through the decompressors, a pipe and a 4 GiB file.
 */
#include "stream_form/stream_form.hpp"
#include "tests/support/big_file.hpp"
#include "tests/support/case.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/shortest_file.hpp"
#include "tests/support/stream_files.hpp"
#include "tests/support/version.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kit::test {
namespace {

// The line printed for a file that was compressed, original size first: report("b", 1, 12) gives
// "b: 1 -> 12" and a newline. The cases join these lines in the order of the arguments, so a
// change to the programs' wording has to be followed here.
std::string report(const std::string& name, std::size_t original, std::size_t size) {
    return name + ": " + std::to_string(original) + " -> " + std::to_string(size) + "\n";
}

// 103 bytes: 63 of prose in which a phrase repeats, then a run of 40 equal signs.
// FullDiskKeepsTheFile needs the packed form of this to be longer than its limit of 20 bytes,
// while the packed form of the single byte "b" has to fit.
const std::string text = "The castle gate opens at dawn; the castle gate closes at dusk. " + std::string(40, '=');

// What the shared cases need to know of one program. The form is held by reference, so the copies
// made for the test parameters all refer to the same StreamForm object, which has to outlive them.
struct Program {
    std::string name;
    const StreamForm& form;
    std::string usage;
    std::string what;  // the help text says it makes
    // GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, not
    // a dump of its bytes.
    friend void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }
};

// The usage and help texts go into the expected output as they stand, so they have to match the
// programs' own to the byte.
const Program programs[] = {
    {"mlenc", size_prefixed_form, "usage: mlenc [--again] [--jobs N] FILE...\n",
     "size-prefixed LZSS stream, the shortest there is"},
    {"drenc", signed_form, "usage: drenc [--again] [--jobs N] FILE...\n", "signed LZSS stream, the shortest without \"Lzs1\""},
};

// Builds the cases that both programs must pass, with the program's own form, usage and name
// filled in. Status 2 goes with a usage error, which leaves the files as they were. Status 1 goes
// with a file that was skipped, unreadable or not replaced, even when others succeeded, and with a
// report that could not be written. A file named twice is no failure. The job count is tried just
// outside its range of 1 to 256, with 0 and 257. A name ending in a slash stands for a folder.
std::vector<ProgramCase> cases_of(const Program& program) {
    const std::string packed = shortest_file(program.form, text);
    // An empty input still gives a file with something in it, and that file must itself count as
    // compressed, as "c" does in LeavesWhatIsCompressedAlready.
    const std::string empty = shortest_file(program.form, "");
    return {
        {.name = "NoArgument", .out = program.usage, .status = 2},
        {.name = "OptionWithoutAName", .args = {"--again"}, .out = program.usage, .status = 2},
        // Only the member that was decompressed is compressed; the others are streams already.
        {.name = "LeavesWhatIsCompressedAlready",
         .args = {"a", "b", "c"},
         .before = {{"a", packed}, {"b", text}, {"c", empty}},
         .out = "a: already compressed; --again compresses it once more\n" +
                report("b", text.size(), packed.size()) + "c: already compressed; --again compresses it once more\n",
         .status = 1,
         .after = {{"a", packed}, {"b", packed}, {"c", empty}}},
        {.name = "Version", .args = {"--version"}, .out = version_line()},
        {.name = "HelpTouchesNoFile",
         .args = {"--help"},
         .before = {{"--help", text}},
         .out = program.usage + "  " + program.name + " FILE...           compress each FILE in place into a " +
                program.what + "\n  " + program.name +
                " --again FILE...   compress each FILE even when it is already such a stream\n  " + program.name +
                " --jobs N FILE...  compress up to N files at once (1 to 256; by default one for each processor the "
                "run may use)\n  " + program.name + " --help            show this text\n  " + program.name +
                " --version         show the kit's name and version\n"
                "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
                "More in the manual page " + program.name +
                "(1) and in the kit's README.md.\n",
         .after = {{"--help", text}}},
        {.name = "Compresses",
         .args = {"a.bin"},
         .before = {{"a.bin", text}},
         .out = report("a.bin", text.size(), packed.size()),
         .after = {{"a.bin", packed}}},
        {.name = "EmptyFileBecomesTheHeader",
         .args = {"e"},
         .before = {{"e", ""}},
         .out = report("e", 0, empty.size()),
         .after = {{"e", empty}}},
        {.name = "GoesOnAfterAFailedFile",
         .args = {"a", "missing", "sub", "b"},
         .before = {{"a", text}, {"b", "b"}, {"sub/", ""}},
         .out = report("a", text.size(), packed.size()) + "missing: cannot read: " + file_not_found_text() + "\n" +
                "sub: cannot read: not a plain file\n" + report("b", 1, shortest_file(program.form, "b").size()),
         .status = 1,
         .after = {{"a", packed}, {"b", shortest_file(program.form, "b")}, {"sub/", ""}}},
        // However many at once, each file's line comes in the order of the names, and each file is done alike.
        {.name = "JobsKeepTheOrderOfTheNames",
         .args = {"--jobs", "2", "a", "missing", "b", "c"},
         .before = {{"a", text}, {"b", "b"}, {"c", packed}},
         .out = report("a", text.size(), packed.size()) + "missing: cannot read: " + file_not_found_text() + "\n" +
                report("b", 1, shortest_file(program.form, "b").size()) +
                "c: already compressed; --again compresses it once more\n",
         .status = 1,
         .after = {{"a", packed}, {"b", shortest_file(program.form, "b")}, {"c", packed}}},
        {.name = "OneJob", .args = {"--jobs", "1", "a"}, .before = {{"a", text}},
         .out = report("a", text.size(), packed.size()), .after = {{"a", packed}}},
        {.name = "NoJobs", .args = {"--jobs", "0", "a"}, .before = {{"a", text}}, .out = program.usage, .status = 2,
         .after = {{"a", text}}},
        {.name = "MoreJobsThanTaken", .args = {"--jobs", "257", "a"}, .before = {{"a", text}}, .out = program.usage,
         .status = 2, .after = {{"a", text}}},
        {.name = "JobsTwice", .args = {"--jobs", "2", "--jobs", "2", "a"}, .before = {{"a", text}},
         .out = program.usage, .status = 2, .after = {{"a", text}}},
        {.name = "FileNamedTwiceIsDoneOnce",
         .args = {"a", "./a", "sub/../a"},
         .before = {{"a", text}, {"sub/", ""}},
         .out = report("a", text.size(), packed.size()) + "./a: the same file as a, done once\n" +
                "sub/../a: the same file as a, done once\n",
         .after = {{"a", packed}, {"sub/", ""}}},
        {.name = "InAnotherFolder",
         .args = {"sub/a"},
         .before = {{"sub/a", text}},
         .out = report("sub/a", text.size(), packed.size()),
         .after = {{"sub/", ""}, {"sub/a", packed}}},
        {.name = "FullDiskKeepsTheFile",
         .args = {"a", "b"},
         .before = {{"a", text}, {"b", "b"}},
         .out = "a: cannot write the result: File too large\n" + report("b", 1, shortest_file(program.form, "b").size()),
         .status = 1,
         .after = {{"a", text}, {"b", shortest_file(program.form, "b")}},
         .options = {.file_size_limit = 20}},
        // Once the report fails, no later file is replaced either, and nothing is left beside them.
        {.name = "UnwrittenReportKeepsEveryFile",
         .args = {"a", "b", "c"},
         .before = {{"a", text}, {"b", "b"}, {"c", text}},
         .status = 1,
         .after = {{"a", text}, {"b", "b"}, {"c", text}},
         .options = {.file_size_limit = std::nullopt, .stdout_fault = StdoutFault::full_device}},
        {.name = "UnwrittenReportKeepsTheFile",
         .args = {"a"},
         .before = {{"a", text}},
         .status = 1,
         .after = {{"a", text}},
         .options = {.file_size_limit = std::nullopt, .stdout_fault = StdoutFault::full_device}},
    };
}

// The parameter is a pair of program and case, so a failure shows which of the two programs broke
// a shared rule.
class Encode : public testing::TestWithParam<std::tuple<Program, ProgramCase>> {};

TEST_P(Encode, Run) {
    const auto& [program, test_case] = GetParam();
    check_case(program.name, test_case);
}

// Pairs each program with the cases built for it, mlenc first. cases_of returns a temporary
// vector, which the range-based for keeps alive until the loop ends, so the reference to its
// elements stays valid; emplace_back then copies both halves into the result.
std::vector<std::tuple<Program, ProgramCase>> all_cases() {
    std::vector<std::tuple<Program, ProgramCase>> all;
    for (const Program& program : programs) {
        for (ProgramCase& test_case : cases_of(program)) all.emplace_back(program, test_case);
    }
    return all;
}

// Joins the two names, as in mlencNoArgument and drencNoArgument. The program's name keeps the two
// apart: GoogleTest wants names unique within an instantiation and made of letters, digits and
// underscores, so a case's name may hold no space or hyphen.
std::string encode_case_name(const testing::TestParamInfo<std::tuple<Program, ProgramCase>>& param) {
    return std::get<0>(param.param).name + std::get<1>(param.param).name;
}

// The prefix makes this suite Encode/Encode, so it does not clash with the plain tests of suite
// Encode further down, which use no fixture.
INSTANTIATE_TEST_SUITE_P(Encode, Encode, testing::ValuesIn(all_cases()), encode_case_name);

// Cases for drenc alone: they turn on the signature, which its file may hold at the start and
// nowhere else.
class Drenc : public testing::TestWithParam<ProgramCase> {};
TEST_P(Drenc, Run) { check_case("drenc", GetParam()); }

// The search begins at index 1 because a signed file has the signature at index 0: "Lzs1" alone
// gives false, while "Lzs1Lzs1" is found at 4 and gives true. A very short or empty file needs no
// check of its own, since find then returns npos.
bool holds_signature_after_the_start(const std::string& file) {
    return file.find("Lzs1", 1) != std::string::npos;
}

// Four literals that a shortest stream would keep in one group.
const std::string provoking = std::string("Q") + std::string(18, '\0') + "Lzs1R";

// Cases for mlenc alone: what --again does, and where the line runs between a stream and other
// data.
class Mlenc : public testing::TestWithParam<ProgramCase> {};
TEST_P(Mlenc, Run) { check_case("mlenc", GetParam()); }

// Built during static initialisation from text, which is ready because it is defined earlier in
// the same file. Moved above text, this would read a string not yet constructed.
const std::string packed_text = shortest_file(size_prefixed_form, text);

// With --again a stream is treated as plain data, so the expected result is shortest_file applied
// to packed_text a second time, while "b", which is no stream, comes out as it would without the
// option. The two cases without --again differ in whether the stream is whole: padding after it
// changes nothing, but one missing byte makes the file compressible without the option.
INSTANTIATE_TEST_SUITE_P(
    Encode, Mlenc,
    testing::Values(
        ProgramCase{.name = "AgainCompressesAStreamOnceMore",
                    .args = {"--again", "a", "b"},
                    .before = {{"a", packed_text}, {"b", text}},
                    .out = report("a", packed_text.size(), shortest_file(size_prefixed_form, packed_text).size()) +
                           report("b", text.size(), packed_text.size()),
                    .after = {{"a", shortest_file(size_prefixed_form, packed_text)}, {"b", packed_text}}},
        ProgramCase{.name = "AgainAfterTheNames",
                    .args = {"a", "--again"},
                    .before = {{"a", packed_text}},
                    .out = report("a", packed_text.size(), shortest_file(size_prefixed_form, packed_text).size()),
                    .after = {{"a", shortest_file(size_prefixed_form, packed_text)}}},
        // Sector padding belongs to the stream: the file is compressed already.
        ProgramCase{.name = "PaddedStreamIsCompressedAlready",
                    .args = {"a"},
                    .before = {{"a", sector_padded(packed_text)}},
                    .out = "a: already compressed; --again compresses it once more\n",
                    .status = 1,
                    .after = {{"a", sector_padded(packed_text)}}},
        // A stream cut short is no stream the decompressor takes: it is compressed as any other data.
        ProgramCase{.name = "TruncatedStreamIsData",
                    .args = {"a"},
                    .before = {{"a", packed_text.substr(0, packed_text.size() - 1)}},
                    .out = report("a", packed_text.size() - 1,
                                  shortest_file(size_prefixed_form, packed_text.substr(0, packed_text.size() - 1)).size()),
                    .after = {{"a", shortest_file(size_prefixed_form, packed_text.substr(0, packed_text.size() - 1))}}}),
    case_name);

// --again lifts the check for existing streams but not the rule about the signature. A refused
// file keeps its content and makes the status 1, yet the run goes on: "t" is still compressed
// after "s" is refused.
INSTANTIATE_TEST_SUITE_P(
    Encode, Drenc,
    testing::Values(
        // A signed stream begins with the signature, which every stream of it would then hold.
        ProgramCase{.name = "AgainCannotCompressASignedStream",
                    .args = {"--again", "a"},
                    .before = {{"a", shortest_file(signed_form, text)}},
                    .out = "a: cannot compress: every stream of it would hold the signature\n",
                    .status = 1,
                    .after = {{"a", shortest_file(signed_form, text)}}},
        // No stream of it keeps the signature out: its four literals share the first group.
        ProgramCase{.name = "RefusesWhatOnlyTheSignatureEncodes",
                    .args = {"s", "t"},
                    .before = {{"s", "Lzs1"}, {"t", "t"}},
                    .out = "s: cannot compress: every stream of it would hold the signature\n" +
                           report("t", 1, shortest_file(signed_form, "t").size()),
                    .status = 1,
                    .after = {{"s", "Lzs1"}, {"t", shortest_file(signed_form, "t")}}}),
    case_name);

// No table case, because the result is not the shortest stream and is known only by its
// properties: no second signature, one to eight bytes more than the shortest, and the input again
// after decoding.
TEST(Drenc, KeepsTheSignatureOutOfItsStreamAtTheCostOfAFewBytes) {
    // The premise of the test: if the shortest stream did not hold the signature, there would be
    // nothing to avoid and the checks below would show little.
    ASSERT_TRUE(holds_signature_after_the_start(shortest_file(signed_form, provoking)));
    TempDir dir;
    dir.put("a", provoking);
    const RunResult run = run_program(program_path("drenc"), {"a"}, dir.path());
    const FileTree after = dir.tree();
    // A single entry also means that the run left no other file beside its result.
    ASSERT_EQ(after.size(), 1u);
    // A reference into after, which has to stay alive and unchanged while packed is used; the last
    // check reads the folder into a new tree.
    const std::string& packed = after.at("a");
    EXPECT_EQ(run.out, report("a", provoking.size(), packed.size()));
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(holds_signature_after_the_start(packed));
    EXPECT_GT(packed.size(), shortest_file(signed_form, provoking).size());
    EXPECT_LE(packed.size(), shortest_file(signed_form, provoking).size() + 8);
    // And drext turns it back.
    EXPECT_EQ(run_program(program_path("drext"), {"a"}, dir.path()).status, 0);
    EXPECT_EQ(dir.tree(), (FileTree{{"a", provoking}}));
}

TEST(Encode, TheDecompressorsGiveBackEveryByte) {
    std::string content;
    // The phrase has a period of 12 and is broken at every 251st byte by k / 7 narrowed to a char:
    // k = 251 puts 35 there. As 251 and 12 share no factor, the breaks move through the phrase.
    for (int k = 0; k < 40000; ++k) content += static_cast<char>(k % 251 == 0 ? k / 7 : "castle gate "[k % 12]);
    for (const auto& [encoder, decoder] : {std::pair{"mlenc", "mlext"}, std::pair{"drenc", "drext"}}) {
        TempDir dir;
        // Three shapes in one run: the broken text of 40000 bytes, its first 4097 bytes, and one
        // run of 70000 zero bytes.
        dir.put({{"one", content}, {"two", content.substr(0, 4097)}, {"three", std::string(70000, '\0')}});
        const RunResult encoded = run_program(program_path(encoder), {"one", "two", "three"}, dir.path());
        EXPECT_EQ(encoded.status, 0) << encoded.out;
        for (const char* name : {"one", "two", "three"}) {
            EXPECT_EQ(run_program(program_path(decoder), {name}, dir.path()).status, 0) << decoder << " " << name;
        }
        // Both directions work in place, so the tree must be the one put there at first, with no
        // further entry.
        EXPECT_EQ(dir.tree(), (FileTree{{"one", content}, {"two", content.substr(0, 4097)},
                                        {"three", std::string(70000, '\0')}}));
    }
}

#ifndef _WIN32
// A pipe read without a writer gives nothing, and that nothing compressed would take the pipe's place.
TEST(Encode, LeavesAPipeAsItWas) {
    for (const char* encoder : {"mlenc", "drenc"}) {
        TempDir dir;
        const std::filesystem::path pipe = dir.path() / "pipe";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const RunResult result = run_program(program_path(encoder), {"pipe"}, dir.path());
        EXPECT_EQ(result.out, "pipe: cannot read: not a plain file\n");
        EXPECT_EQ(result.status, 1);
        struct stat info {};
        // lstat looks at the entry itself and follows no link, so a link to a pipe would not pass
        // for the pipe.
        ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << encoder;
    }
}
#endif


// The original size is 32 bits: a file of 4 GiB is refused before it is read. Sparse, so it costs no disk.
TEST(Encode, RefusesAFileOfFourGibibytes) {
    for (const char* encoder : {"mlenc", "drenc"}) {
        TempDir dir;
        const std::filesystem::path big = dir.path() / "a";
        // 0x100000000 is 4294967296, one more than 32 bits can hold, and so the smallest size to
        // be refused. The text stands at both ends so that the checks below can show that neither
        // was touched.
        put_sparse(big, 0x100000000, text, text);
        const RunResult result = run_program(program_path(encoder), {"a"}, dir.path());
        EXPECT_EQ(result.out, "a: cannot compress: 4 GiB or more\n") << encoder;
        EXPECT_EQ(result.status, 1) << encoder;
        // Nothing but the input may remain, so a temporary file left by the refusal would fail
        // here.
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"a"}) << encoder;
        EXPECT_EQ(std::filesystem::file_size(big), 0x100000000u) << encoder;
        EXPECT_EQ(bytes_at(big, 0, text.size()), text) << encoder;
        // Asks for 206 bytes starting 103 before the end. Only the 103 that exist may come back,
        // so anything added past the old end would show.
        EXPECT_EQ(bytes_at(big, 0x100000000 - text.size(), 2 * text.size()), text) << encoder;
    }
}
}  // namespace
}  // namespace kit::test

// Files that change under a run, as another program changes them: grown, rewritten in place or another file renamed
// into their name, between the look and the read, while they are read (in parts, for a large one), or between the
// read and the result's sync. A file is replaced only as it was read, and a change is a refusal that leaves every
// file as the change made it.
#include "tests/reliability/file_changes.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace kit::test {
namespace {

// Runs programs while a chosen file is changed under them, and checks what they print, their exit
// status and the files left behind. A case hands change(call, file, action, target) to the run as
// environment settings: the first two pick the moment, a call on a file whose name starts so, and
// the other two say what is done to which file. after_change derives the expected files from the
// same settings. The functions build cases for one group of programs each; ChangedInput passes
// them to check_case, while ChangedInputOfMany masks temporary names before it compares.
const std::string other = "another file's bytes\n";
const std::string more = "+more";
// Only the first byte becomes #, as in Lzs1aaa to #zs1aaa, so the length stays and a look at the
// size alone does not show the change. The string must not be empty, nor start with # already.
std::string rewritten(std::string bytes) {
    bytes[0] = '#';
    return bytes;
}

// The files `before` leaves once `settings` changed the file `changed` to `left`, and nothing else happened.
FileTree after_change(FileTree before, const std::vector<std::string>& settings, const std::string& changed,
                      FileBytes left) {
    // A swap renames the file "other" into the changed file's name, so "other" is gone afterwards;
    // append and rewrite leave it. The setting is matched by its whole text, so it has to be
    // spelled just as change() gives it.
    if (std::find(settings.begin(), settings.end(), "KIT_CHANGE_ACTION=swap") != settings.end()) {
        before.erase("other");
    }
    before[changed] = std::move(left);
    return before;
}

// The length, 3000, is repeated as a number in the decompressors' expected reports, so they have
// to change together.
const std::string content = sample_text(3000);
// Large enough to be read in parts at once; each made once, as the cases share them.
const FileBytes large = FileBytes::made_by([] { return sample_text(20 << 20); });
// As long as large, 20 << 20 = 20,971,520 bytes, with only the first byte different; large_grown
// has 5 bytes more.
const FileBytes large_rewritten = FileBytes::made_by([] { return rewritten(large); });
const FileBytes large_grown = FileBytes::made_by([] { return large.str() + more; });

const std::string replace_refused = "x: cannot replace: the file was changed meanwhile\n";
// A program that reads its input whole, to a size taken before, reports growth during the read as
// a failed read and not as a changed file.
const std::string cut_short = "x: cannot read: Input/output error\n";
const std::string cut_short_a = "a: cannot read: Input/output error\n";

std::vector<ReliabilityCase> encoder_cases() {
    std::vector<ReliabilityCase> cases;
    for (const auto& [program, form] : {std::pair{"mlenc", &size_prefixed_form}, {"drenc", &signed_form}}) {
        const std::string report = encoder_report(*form, content);
        // Makes one case in which x is the file changed. No temporary file is added to the
        // expected files, so a program that leaves one behind fails the case.
        const auto refused = [&](std::string name, std::vector<std::string> settings, std::string out,
                                 std::string left) {
            cases.push_back({program,
                             {.name = std::move(name),
                              .args = {"x"},
                              .before = {{"x", content}, {"other", other}},
                              .out = std::move(out),
                              .status = 1,
                              .after = after_change({{"x", content}, {"other", other}}, settings, "x", left),
                              .options = {.environment = settings}}});
        };
        // The name now leads to another file than the one looked at. The refusal comes before any
        // report, and the file swapped in must stay as it is.
        refused("renamed_in_between_the_look_and_the_read", change("open", "x", "swap", "x"), replace_refused, other);
        refused("grown_while_it_is_read", change("read", "x", "append", "x"), cut_short, content + more);
        // The change comes just before the read, so the program reads the new bytes whole and its
        // report is the one for the rewritten content. It is refused all the same, as the file has
        // changed since the look.
        refused("rewritten_while_it_is_read", change("read", "x", "rewrite", "x"),
                encoder_report(*form, rewritten(content)) + replace_refused, rewritten(content));
        // The result is synced under a name that starts with .kit-, and that sync is the moment of
        // the change here and in the two cases below. The report is out by then, so it precedes
        // the refusal.
        refused("grown_between_the_read_and_the_sync", change("fsync", ".kit-", "append", "x"),
                report + replace_refused, content + more);
        refused("rewritten_between_the_read_and_the_sync", change("fsync", ".kit-", "rewrite", "x"),
                report + replace_refused, rewritten(content));
        refused("renamed_in_between_the_read_and_the_sync", change("fsync", ".kit-", "swap", "x"),
                report + replace_refused, other);
    }
    return cases;
}

std::vector<ReliabilityCase> decompressor_cases() {
    std::vector<ReliabilityCase> cases;
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content) : drext_input(content);
        const std::size_t compressed = input.size() - (program == "mlext" ? 4 : 8);
        // The stream decodes in full, so the report ends as that of a good run does before the
        // replacement fails.
        const std::string report = decompress_report(program, "x", compressed, 3000) + complete;
        const auto refused = [&](std::string name, std::vector<std::string> settings, std::string left) {
            // The result stays in the temporary file, as after any replacement that fails.
            cases.push_back({program,
                             {.name = std::move(name),
                              .args = {"x"},
                              .before = {{"x", input}, {"other", other}},
                              .out = report + "error: can't replace x\n",
                              .status = -5,
                              .after = after_change({{"x", input}, {"other", other}, {"@@TMP@@.DAT", content}},
                                                    settings, "x", left),
                              .options = {.environment = settings}}});
        };
        // Written out apart from refused, because nothing is decoded yet: the status is -2, as for
        // an input that cannot be opened, and no temporary file is there afterwards.
        cases.push_back({program,
                         {.name = "renamed_in_between_the_look_and_the_read",
                          .args = {"x"},
                          .before = {{"x", input}, {"other", other}},
                          .out = decompress_banner(program) + "error: can't open x\n",
                          .status = -2,
                          .after = {{"x", other}},
                          .options = {.environment = change("open", "x", "swap", "x")}}});
        // The extra 1 puts the change at a later read than the first. The appended bytes lie past
        // the stream, which still decodes whole; only the replacement is refused.
        refused("grown_while_its_stream_is_read", change("read", "x", "append", "x", 1), input + more);
        refused("grown_between_the_read_and_the_sync", change("fsync", "@@TMP@@", "append", "x"), input + more);
        refused("rewritten_between_the_read_and_the_sync", change("fsync", "@@TMP@@", "rewrite", "x"),
                rewritten(input));
        refused("renamed_in_between_the_read_and_the_sync", change("fsync", "@@TMP@@", "swap", "x"), other);
    }
    return cases;
}

std::vector<ReliabilityCase> delta_cases() {
    std::vector<ReliabilityCase> cases;
    for (const std::string program : {"endelta", "undelta"}) {
        // The two word the refusal differently: endelta starts with the file's name, undelta ends
        // with it. Neither prints a report before it.
        const std::string refusal = program == "endelta" ? replace_refused : undelta_cannot_write + "x\n";
        const auto refused = [&](std::string name, const FileBytes& input, std::vector<std::string> settings,
                                 std::string out, FileBytes left) {
            cases.push_back({program,
                             {.name = std::move(name),
                              .args = {"x"},
                              .before = {{"x", input}, {"other", other}},
                              .out = std::move(out),
                              .status = 1,
                              .after = after_change({{"x", input}, {"other", other}}, settings, "x", left),
                              .options = {.environment = settings}}});
        };
        refused("renamed_in_between_the_look_and_the_read", content, change("open", "x", "swap", "x"), refusal, other);
        refused("grown_between_the_read_and_the_sync", content, change("fsync", ".kit-", "append", "x"), refusal,
                content + more);
        refused("rewritten_between_the_read_and_the_sync", content, change("fsync", ".kit-", "rewrite", "x"), refusal,
                rewritten(content));
        refused("renamed_in_between_the_read_and_the_sync", content, change("fsync", ".kit-", "swap", "x"), refusal,
                other);
        // A part read after another: the file changes while the parts are read.
        refused("rewritten_while_read_in_parts", large, change("read", "x", "rewrite", "x", 1), refusal,
                large_rewritten);
        // Growth makes the read itself fail, so the texts are those of a failed read; undelta uses
        // the one it also has for an input in a missing folder.
        refused("grown_while_read_in_parts", large, change("read", "x", "append", "x", 1),
                program == "endelta" ? cut_short : undelta_no_file + "x\n", large_grown);
    }
    return cases;
}

// The joiners' files with another beside them, and what the joiners list for them.
const FileTree pieces = with(kvjoin_files, "other", other);
// The sizes and offsets follow from the pieces: Lzs1aaa is 7 bytes at offset 0, so the second, of
// 10 bytes, starts at 7.
const std::string kvjoin_listing =
    kvcut_header + kvcut_line(7, 0, "BGM00.ZMD") + kvcut_line(10, 7, "BGM01.ZMD") + kvcut_rule;
const std::string archive = mljoin_files.at("arc");
const FileTree members = with(mljoin_files, "other", other);
// The numbers are each member's start and end: A is abc, from 0x30 to 0x33, and B.BIN the four
// bytes from there to 0x37.
const std::string mljoin_listing = mlcut_member(0, 0x30, 0x33, "A") + mlcut_member(1, 0x33, 0x37, "B.BIN");

std::vector<ReliabilityCase> join_cases() {
    std::vector<ReliabilityCase> cases;
    // Unlike the lambdas above, this one takes the name of the changed file, since a joiner can be
    // disturbed through its container or archive as well as through a piece or member.
    const auto refused = [&](std::string program, std::string name, std::vector<std::string> args,
                             const FileTree& before, std::vector<std::string> settings, std::string out,
                             const std::string& changed, std::string left) {
        cases.push_back({std::move(program),
                         {.name = std::move(name),
                          .args = std::move(args),
                          .before = before,
                          .out = std::move(out),
                          .status = 1,
                          .after = after_change(before, settings, changed, left),
                          .options = {.environment = settings}}});
    };
    const std::string container = pieces.at("ALL_ZMD.DAT");
    const std::string container_refused = "ALL_ZMD.DAT: cannot replace: the file was changed meanwhile\n";
    // While the joiner still reads, a change is worded "changed while it was read" and no listing
    // is printed. At the sync the text is that of a refused replacement, after the whole listing.
    refused("kvjoin", "container_renamed_in_between_the_look_and_the_read", {}, pieces,
            change("open", "ALL_ZMD", "swap", "ALL_ZMD.DAT"), "ALL_ZMD.DAT: changed while it was read\n",
            "ALL_ZMD.DAT", other);
    refused("kvjoin", "container_grown_while_it_is_read", {}, pieces,
            change("read", "ALL_ZMD", "append", "ALL_ZMD.DAT"), "ALL_ZMD.DAT: changed while it was read\n",
            "ALL_ZMD.DAT", container + more);
    refused("kvjoin", "container_grown_between_the_read_and_the_sync", {}, pieces,
            change("fsync", ".kit-", "append", "ALL_ZMD.DAT"), kvjoin_listing + container_refused, "ALL_ZMD.DAT",
            container + more);
    refused("kvjoin", "container_rewritten_between_the_read_and_the_sync", {}, pieces,
            change("fsync", ".kit-", "rewrite", "ALL_ZMD.DAT"), kvjoin_listing + container_refused, "ALL_ZMD.DAT",
            rewritten(container));
    refused("kvjoin", "container_renamed_in_between_the_read_and_the_sync", {}, pieces,
            change("fsync", ".kit-", "swap", "ALL_ZMD.DAT"), kvjoin_listing + container_refused, "ALL_ZMD.DAT",
            other);
    refused("kvjoin", "piece_renamed_in_between_the_look_and_the_read", {}, pieces,
            change("open", "BGM00", "swap", "BGM00.ZMD"), "BGM00.ZMD: changed while it was read\n", "BGM00.ZMD",
            other);
    refused("kvjoin", "piece_grown_while_it_is_read", {}, pieces, change("read", "BGM00", "append", "BGM00.ZMD"),
            "BGM00.ZMD: changed while it was read\n", "BGM00.ZMD", "Lzs1aaa" + more);
    // BGM00 has been read when BGM01 is opened, so reading BGM00 cannot show the growth; the
    // joiner has to look at it again afterwards.
    refused("kvjoin", "piece_grown_after_its_read", {}, pieces, change("open", "BGM01", "append", "BGM00.ZMD"),
            "BGM00.ZMD: changed while it was read\n", "BGM00.ZMD", "Lzs1aaa" + more);
    // The piece still has 7 bytes, so its size alone would not show this change.
    refused("kvjoin", "piece_rewritten_after_its_read", {}, pieces, change("open", "BGM01", "rewrite", "BGM00.ZMD"),
            "BGM00.ZMD: changed while it was read\n", "BGM00.ZMD", "#zs1aaa");

    const std::string archive_refused = "arc: cannot replace: the file was changed meanwhile\n";
    refused("mljoin", "archive_renamed_in_between_the_look_and_the_read", {"arc"}, members,
            change("open", "arc", "swap", "arc"), "arc: changed while it was read\n", "arc", other);
    refused("mljoin", "archive_grown_while_it_is_read", {"arc"}, members, change("read", "arc", "append", "arc"),
            "arc: changed while it was read\n", "arc", archive + more);
    refused("mljoin", "archive_grown_between_the_read_and_the_sync", {"arc"}, members,
            change("fsync", ".kit-", "append", "arc"), mljoin_listing + archive_refused, "arc", archive + more);
    refused("mljoin", "archive_rewritten_between_the_read_and_the_sync", {"arc"}, members,
            change("fsync", ".kit-", "rewrite", "arc"), mljoin_listing + archive_refused, "arc", rewritten(archive));
    refused("mljoin", "archive_renamed_in_between_the_read_and_the_sync", {"arc"}, members,
            change("fsync", ".kit-", "swap", "arc"), mljoin_listing + archive_refused, "arc", other);
    // The error line names the archive first and then the member. The prefix A picks the member
    // and not the archive, as arc begins with a small letter.
    refused("mljoin", "member_renamed_in_between_the_look_and_the_read", {"arc"}, members,
            change("open", "A", "swap", "A"), "arc: member A: changed while it was read\n", "A", other);
    refused("mljoin", "member_grown_after_its_read", {"arc"}, members, change("open", "B.BIN", "append", "A"),
            "arc: member A: changed while it was read\n", "A", "abc" + more);
    // A member of a new archive, which has no archive to be held.
    refused("mljoin", "member_of_a_new_archive_grown_after_its_read", {"--new", "new", "A", "B.BIN"}, members,
            change("open", "B.BIN", "append", "A"), "new: member A: changed while it was read\n", "A", "abc" + more);
    return cases;
}

// The source of kitunpack, and of kitrepack, as the programs' rows have them, with another file beside it: the
// source changed just before `call` on the file whose name starts with `file`.
std::vector<ReliabilityCase> unpack_and_repack_cases() {
    std::vector<ReliabilityCase> cases;
    // Takes arguments and files from the program's row and adds only "other", so each case is the
    // row's run with one change. The row must have a source named a, as at() throws otherwise.
    const auto refused = [&](const std::string& program, const std::string& name, const std::string& call,
                             const std::string& file, const std::string& action, std::string out) {
        const KitProgram& row = kit_program(program);
        const FileTree before = with(row.before, "other", other);
        const std::string& source = before.at("a");
        const std::string left = action == "append"    ? source + more
                                 : action == "rewrite" ? rewritten(source)
                                                       : other;
        const std::vector<std::string> settings = change(call, file, action, "a");
        cases.push_back({program,
                         {.name = "source_" + action + "_" + name,
                          .args = row.args,
                          .before = before,
                          .out = std::move(out),
                          .status = 1,
                          .after = after_change(before, settings, "a", left),
                          .options = {.environment = settings}}});
    };
    const std::string changed = "a: cannot read: the file was changed meanwhile\n";
    refused("kitunpack", "in_between_the_look_and_the_read", "open", "a", "swap", changed);
    // kitunpack words growth during the read as a failed read; kitrepack, below, words it as a
    // change.
    refused("kitunpack", "while_it_is_read", "read", "a", "append", cut_short_a);
    // The folder is complete and hidden; the source no longer is the one it describes.
    for (const std::string action : {"append", "rewrite", "swap"}) {
        // The expected files hold no unpacked folder, so the hidden one has to be removed when the
        // source is refused.
        refused("kitunpack", "before_the_folder_takes_its_name", "fsync", "kit-manifest", action, changed);
    }
    // The output the row expects of its run; it is printed before the sync, so the refusal follows
    // it.
    const std::string repacked = kit_program("kitrepack").out;
    // Its source is read in blocks and then checked unwritten, rather than read whole to a size that fell short.
    refused("kitrepack", "while_it_is_read", "read", "a", "append", changed);
    for (const std::string action : {"append", "rewrite", "swap"}) {
        refused("kitrepack", "between_the_read_and_the_sync", "fsync", ".kit-", action,
                repacked + "a: cannot replace: the file was changed meanwhile\n");
    }
    return cases;
}

// The same changes in a run of many names, where each file is decoded or compressed beside itself: the file
// changed is refused as alone, and the file after it, which writes no result, is done as ever. A decompressor's
// result stays in its file beside the input, which the error line names.
std::vector<ReliabilityCase> many_names_cases() {
    std::vector<ReliabilityCase> cases;
    // x is the file changed and y the one after it. y is expected with its bytes unchanged, and
    // its lines must follow those of x, which shows that the run goes on after the refusal.
    const auto add = [&](const std::string& program, const std::string& input, const std::string& second,
                         const std::string& out_of_x, const std::string& out_of_y, int status, bool keeps_result) {
        for (const auto& [name, action, left] : {std::tuple{"grown_between_the_read_and_the_sync", "append", input + more},
                                                 {"rewritten_between_the_read_and_the_sync", "rewrite", rewritten(input)},
                                                 {"renamed_in_between_the_read_and_the_sync", "swap", other}}) {
            const std::vector<std::string> settings = change("fsync", ".kit-", action, "x");
            FileTree after = after_change({{"x", input}, {"y", second}, {"other", other}}, settings, "x", left);
            // The name is the masked form of the temporary one, and the content is the decoded
            // stream.
            if (keeps_result) after[".kit-XXXXXX"] = content;
            cases.push_back({program,
                             {.name = std::string("many_names_") + name,
                              .args = {"x", "y"},
                              .before = {{"x", input}, {"y", second}, {"other", other}},
                              .out = out_of_x + out_of_y,
                              .status = status,
                              .after = after,
                              .options = {.environment = settings}}});
        }
    };
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content) : drext_input(content);
        const std::size_t compressed = input.size() - (program == "mlext" ? 4 : 8);
        // y is too short for either header, which alone ends a run with -6, yet this run ends with
        // the -5 that belongs to x.
        add(program, input, "abc",
            decompress_report(program, "x", compressed, 3000) + complete +
                "error: can't replace x; the result stays in .kit-XXXXXX\n",
            "filename: y\nerror: y is too short for its header\n", -5, true);
    }
    for (const auto& [program, form] : {std::pair{"mlenc", &size_prefixed_form}, {"drenc", &signed_form}}) {
        // Here the result is dropped on the refusal, so no .kit- file is expected. y is compressed
        // already and is passed over with a line that says so.
        add(program, content, shortest_file(*form, "y"), encoder_report(*form, content) + replace_refused,
            "y: already compressed; --again compresses it once more\n", 1, false);
    }
    return cases;
}

// Puts one fixed form in place of the temporary names, which vary from run to run, so that whole
// trees can be compared. Names that mask alike become one entry, so a case can list one such file
// at most.
FileTree masked_names(const FileTree& tree) {
    FileTree masked;
    for (const auto& [name, bytes] : tree) masked[masked_temporary_names(name)] = bytes;
    return masked;
}

// Kept apart from ChangedInput because a varying temporary name can appear here in the output and
// among the files. Both are masked before the comparison; the cases hold the masked form already.
class ChangedInputOfMany : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(ChangedInputOfMany, IsNeverReplacedUnseen) {
    const ProgramCase& run = GetParam().run;
    TempDir dir;
    dir.put(run.before);
    const RunResult result = run_program(program_path(GetParam().program), run.args, dir.path(), run.options);
    EXPECT_EQ(masked_temporary_names(result.out), run.out);
    EXPECT_EQ(result.status, run.status);
    EXPECT_EQ(masked_names(dir.tree()), run.after);
}

INSTANTIATE_TEST_SUITE_P(StreamPrograms, ChangedInputOfMany, testing::ValuesIn(many_names_cases()),
                         reliability_case_name);

// For runs whose expected output and files hold no varying name, so that check_case can compare
// them as they are.
class ChangedInput : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(ChangedInput, IsNeverReplacedUnseen) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Encoders, ChangedInput, testing::ValuesIn(encoder_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Decompressors, ChangedInput, testing::ValuesIn(decompressor_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(DeltaCoders, ChangedInput, testing::ValuesIn(delta_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Joiners, ChangedInput, testing::ValuesIn(join_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(UnpackAndRepack, ChangedInput, testing::ValuesIn(unpack_and_repack_cases()),
                         reliability_case_name);

}  // namespace
}  // namespace kit::test

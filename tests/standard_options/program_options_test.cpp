/*
 * Sets out command lines with options in unusual places and states, for each run, the text it
 * prints, its exit status and the files it leaves. The builders, one per program or group of
 * programs, put their cases together with ran, untouched and refused, where refused rests on
 * untouched and untouched on ran. all_cases joins their lists into one, and a single parameterized
 * test hands each case to check_case. Some inputs and expected texts come from the rows of
 * kit_programs(), so a change to a row moves the expectations here too.
 */
#include "tests/support/case.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/table_archive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::test {
namespace {

using namespace std::string_literals;

// What each program answers today to the command lines that its own options could be taken apart differently in:
// an option before, after or between the names, given twice, without its value, with a value that looks like an
// option, in the --opt=value form, after "--", and beside --help or --version.

struct OptionCase {
    // Kept beside the run because check_case takes the two apart; it is also the prefix of the
    // case's name.
    std::string program;
    ProgramCase run;
    // GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its
    // name, where it would otherwise fall back on a dump of the object's bytes.
    friend void PrintTo(const OptionCase& test_case, std::ostream* stream) { *stream << test_case.run.name; }
};

// GoogleTest takes only ASCII letters, digits and underscores in these names and wants them unique
// within an instantiation, so a case is called pieces_with_equals and not after the option's own
// spelling.
std::string option_case_name(const testing::TestParamInfo<OptionCase>& info) { return info.param.run.name; }

const KitProgram& row(const std::string& name) {
    const auto programs = kit_programs();
    return *std::find_if(programs.begin(), programs.end(), [&](const KitProgram& p) { return p.name == name; });
}

// A run that prints `out`, ends with `status` and leaves `after`.
OptionCase ran(const std::string& program, std::string name, std::vector<std::string> args, const FileTree& before,
               std::string out, const FileTree& after, int status = 0) {
    // The program's name goes in front of the case's, which lets several programs have an
    // end_of_options_alone: one becomes kvjoin_end_of_options_alone, another
    // mljoin_end_of_options_alone. The designators have to follow the order in which ProgramCase
    // declares its fields.
    return {program, {.name = program + "_" + std::move(name), .args = std::move(args), .before = before,
                      .out = std::move(out), .status = status, .after = after}};
}

// A run that touches no file.
OptionCase untouched(const std::string& program, std::string name, std::vector<std::string> args,
                     const FileTree& before, std::string out, int status) {
    // The same tree goes in as the state before and after, so a file that is added, changed or
    // lost is a difference from what the case asks for.
    return ran(program, std::move(name), std::move(args), before, std::move(out), before, status);
}

// The program's usage error, found before any file is touched.
OptionCase refused(const std::string& program, std::string name, std::vector<std::string> args,
                   const FileTree& before) {
    // Usage text and status both come from the program's row, since the status is not the same for
    // all programs. A case that is refused therefore states only its arguments and files.
    const KitProgram& kit_program = row(program);
    return untouched(program, std::move(name), std::move(args), before, kit_program.usage, kit_program.usage_status);
}

// kvjoin: a container of two pieces behind four bytes of its own, and pieces as drenc could make them.
std::vector<OptionCase> kvjoin_cases() {
    const std::string kvjoin = "kvjoin";
    // The stated size is a parameter of its own, apart from the length of the text, so that the
    // same helper can make a stream that is whole and one that promises more than it holds.
    const auto piece = [](const std::string& text, std::size_t stated) {
        return "Lzs1" + be32(static_cast<std::uint32_t>(stated)) + literal_stream(text);
    };
    // 13 bytes: four of signature, four of stated size, and a literal stream of five for the four
    // letters.
    const std::string piece_a = piece("aaaa", 4);
    // 11 bytes, by the same sum: 4 + 4 + 3.
    const std::string piece_b = piece("bb", 2);
    // 24 bytes: eight of header and a literal stream of 16 for the 14 letters. It is longer than
    // piece_b, so joining it has to change the container's length and not only its content.
    const std::string longer_b = piece("a longer piece", 14);
    // The head puts the first piece at 4 and the second at 4 + 13 = 17, the 0x11 of the listings
    // below.
    const std::string container = "HEAD" + piece_a + piece_b;
    // The container with its second piece grown, which a run joins, and the pieces alone, for a new container.
    const FileTree changed = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece_a}, {"BGM01.ZMD", longer_b}};
    // The head and the first piece stay as they were, and only the second is exchanged: 4 + 13 +
    // 24 = 41 bytes in place of 28.
    const FileTree joined = with(changed, "ALL_ZMD.DAT", "HEAD" + piece_a + longer_b);
    // The listing gives the size and then the offset of a piece. The second piece has its new size
    // of 24 but its old offset, because nothing in front of it grew.
    const std::string joined_listing =
        kvcut_header + kvcut_line(13, 4, "BGM00.ZMD") + kvcut_line(24, 0x11, "BGM01.ZMD") + kvcut_rule;
    // There is no container here, so the one in an expected tree can only come from --new. Where a
    // case gives no name, that tree has it as ALL_ZMD.DAT.
    const FileTree pieces = {{"BGM00.ZMD", piece_a}, {"BGM01.ZMD", piece_b}};
    // A new container has no head, so the pieces start at 0 and at 13 = 0xd.
    const std::string new_listing =
        kvcut_header + kvcut_line(13, 0, "BGM00.ZMD") + kvcut_line(11, 0xd, "BGM01.ZMD") + kvcut_rule;
    // Both pieces changed into streams that state a byte more than they give: neither is clean.
    const std::string short_a = piece("aaaa", 5);
    // Three bytes stated, two given.
    const std::string short_b = piece("bb", 3);
    // The container still holds the clean pieces, so both files differ from it. With two spoilt
    // pieces, a run succeeds only if both are named: an --as-is that replaced the one before it
    // would leave the other piece refused.
    const FileTree spoilt = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", short_a}, {"BGM01.ZMD", short_b}};
    // A wrong size changes the value of the four-byte field and not its length, so the pieces keep
    // their 13 and 11 bytes and the second still starts at 0x11.
    const std::string spoilt_listing =
        kvcut_header + kvcut_line(13, 4, "BGM00.ZMD") + kvcut_line(11, 0x11, "BGM01.ZMD") + kvcut_rule;
    // The cases fix three kinds of option. --new is a flag, so giving it twice or after the name
    // makes no difference. --pieces takes one value and may be given once; even the same value
    // again is a usage error. --as-is takes a value each time, and the names add up. An argument
    // beginning with '-' never serves as a value here, "--" included. Refused runs mostly stand on
    // `changed`, which a plain run would join, so a command line accepted by mistake would also
    // show in the files.
    return {
        ran(kvjoin, "new_after_the_name", {"NEW.DAT", "--new"}, pieces, new_listing,
            with(pieces, "NEW.DAT", piece_a + piece_b)),
        ran(kvjoin, "new_given_twice", {"--new", "--new"}, pieces, new_listing,
            with(pieces, "ALL_ZMD.DAT", piece_a + piece_b)),
        ran(kvjoin, "new_and_pieces", {"--new", "--pieces", "2"}, pieces, new_listing,
            with(pieces, "ALL_ZMD.DAT", piece_a + piece_b)),
        refused(kvjoin, "pieces_given_twice", {"--pieces", "2", "--pieces", "3"}, changed),
        refused(kvjoin, "pieces_given_twice_alike", {"--pieces", "2", "--pieces", "2"}, changed),
        refused(kvjoin, "pieces_missing_after_the_name", {"ALL_ZMD.DAT", "--pieces"}, changed),
        refused(kvjoin, "pieces_taking_an_option", {"--pieces", "--new"}, changed),
        refused(kvjoin, "pieces_negative", {"--pieces", "-1"}, changed),
        refused(kvjoin, "pieces_past_32_bits", {"--pieces", "4294967296"}, changed),
        // The largest count is a count: the pieces beyond those here are missing.
        untouched(kvjoin, "pieces_largest", {"--pieces", "4294967295"}, changed,
                  "BGM02.ZMD: is missing (ALL_ZMD.DAT takes BGM00.ZMD to BGM4294967294.ZMD)\n", 1),
        refused(kvjoin, "pieces_with_equals", {"--pieces=2"}, changed),
        refused(kvjoin, "new_with_equals", {"--new=NEW.DAT"}, pieces),
        refused(kvjoin, "as_is_missing", {"--as-is"}, spoilt),
        refused(kvjoin, "as_is_taking_an_option", {"--as-is", "--new"}, spoilt),
        refused(kvjoin, "as_is_taking_the_end_of_options", {"--as-is", "--", "BGM01.ZMD"}, spoilt),
        // Each --as-is counts, in any order, after the name too.
        ran(kvjoin, "as_is_twice_after_the_name", {"ALL_ZMD.DAT", "--as-is", "BGM01.ZMD", "--as-is", "BGM00.ZMD"},
            spoilt, spoilt_listing, with(spoilt, "ALL_ZMD.DAT", "HEAD" + short_a + short_b)),
        // A piece that is not there is no error; the pieces that are there are tested.
        untouched(kvjoin, "as_is_of_no_piece", {"--as-is", "BGM07.ZMD"}, spoilt,
                  "BGM00.ZMD: is not a clean stream (truncated); recompress its content with drenc, or --as-is "
                  "BGM00.ZMD joins it as it is\n",
                  1),
        ran(kvjoin, "end_of_options_alone", {"--"}, changed, joined_listing, joined),
        // The hint names the container as a second --new.
        untouched(kvjoin, "new_after_the_end_of_options_is_a_container", {"--", "--new"}, changed,
                  "--new: no such container; kvjoin --new --new makes a new one from the pieces\n", 1),
        ran(kvjoin, "new_before_the_end_of_options", {"--new", "--", "-NEW.DAT"}, pieces, new_listing,
            with(pieces, "-NEW.DAT", piece_a + piece_b)),
        refused(kvjoin, "new_after_the_end_of_options_is_a_second_name", {"--", "ALL_ZMD.DAT", "--new"}, changed),
        refused(kvjoin, "new_with_help", {"--new", "--help"}, pieces),
        refused(kvjoin, "version_with_pieces", {"--version", "--pieces", "2"}, changed),
    };
}

// mljoin: an archive of one member, changed; another of one member; a new archive's files; an archive of a stream
// whose member was decompressed.
std::vector<OptionCase> mljoin_cases() {
    const std::string mljoin = "mljoin";
    // A table row takes 16 bytes, so with one member and the terminator the data starts at 32 and
    // ends at 32 + 5 = 37. The file beside the archive has six bytes, not five, so taking it in
    // moves the end as well.
    const FileTree one = {{"one.arc", entry("a.bin", 32) + terminator(37) + "hello"}, {"a.bin", "HELLO!"}};
    // Six bytes padded to eight end at 40, for a padding of 4 as for one of 8, which is why cases
    // with either share this text. The s suffix keeps the zero bytes: as a plain literal the
    // string would stop at the first.
    const std::string one_padded = entry("a.bin", 32) + terminator(40) + "HELLO!\0\0"s;
    // Two archives for a single run, each with its own changed member, to show whether an option
    // reaches both.
    const FileTree one_and_two = with(with(one, "two.arc", entry("b.bin", 32) + terminator(34) + "hi"), "b.bin", "bye");
    // No archive among them: new.arc appears only in the expected trees.
    const FileTree new_files = {{"a", "1"}, {"b", "22"}};
    // Two rows and the terminator take 3 * 16 = 0x30 bytes. The "1" is padded to four and ends at
    // 0x34, the "22" likewise at 0x38. The data stays in two literals on purpose: written as one,
    // the last \0 and the 22 would read as the single octal escape \022.
    const std::string new_padded = entry("a", 0x30) + entry("b", 0x34) + terminator(0x38) + "1\0\0\0"s + "22\0\0"s;
    // A member is listed from its start to the start of the next, so its padding counts as part of
    // it.
    const std::string new_padded_listing = mlcut_member(0, 0x30, 0x34, "a") + mlcut_member(1, 0x34, 0x38, "b");
    // The size in front is the length of the text, seven bytes, in little-endian order.
    const std::string scene = le32(7) + literal_stream("a scene");
    // The archive holds the stream and the file beside it the bare text, as after decompressing
    // the member in place. The end offset is worked out from the stream, so it follows whatever
    // length literal_stream gives.
    const FileTree decompressed = {
        {"s.arc", entry("S.LZ", 32) + terminator(static_cast<std::uint32_t>(32 + scene.size())) + scene},
        {"S.LZ", "a scene"}};
    // Taken as it is, the member is the seven bytes of text with no size in front, and ends at 32
    // + 7 = 39.
    const FileTree taken_as_is = with(decompressed, "s.arc", entry("S.LZ", 32) + terminator(39) + "a scene");
    // Order matters for --new alone: it takes the archive's name and has to stand before --pad,
    // while --pad may come before, between or after the names and holds for archives named ahead
    // of it too. A padding is plain decimal digits from 1 to 4294967295: "08" is eight, while a
    // sign, an empty value, 0 and 4294967296 are usage errors. Among several archives a failure
    // does not end the run: with "--" in front of --new, three names are tried and three messages
    // printed, the last because `a` is one byte long and cannot hold a table.
    return {
        ran(mljoin, "pad_after_new", {"--new", "new.arc", "--pad", "4", "a", "b"}, new_files, new_padded_listing,
            with(new_files, "new.arc", new_padded)),
        ran(mljoin, "pad_after_the_new_files", {"--new", "new.arc", "a", "b", "--pad", "4"}, new_files,
            new_padded_listing, with(new_files, "new.arc", new_padded)),
        refused(mljoin, "pad_before_new", {"--pad", "4", "--new", "new.arc", "a", "b"}, new_files),
        refused(mljoin, "new_given_twice", {"--new", "new.arc", "--new", "other.arc", "a"}, new_files),
        refused(mljoin, "new_missing", {"--new"}, new_files),
        refused(mljoin, "new_without_files", {"--new", "new.arc"}, new_files),
        refused(mljoin, "new_taking_an_option", {"--new", "--pad", "4", "a"}, new_files),
        refused(mljoin, "new_taking_the_end_of_options", {"--new", "--", "new.arc", "a"}, new_files),
        refused(mljoin, "new_with_equals", {"--new=new.arc", "a"}, new_files),
        ran(mljoin, "new_files_after_the_end_of_options", {"--new", "new.arc", "--", "-a", "--pad"},
            {{"-a", "1"}, {"--pad", "22"}},
            mlcut_member(0, 0x30, 0x31, "-a") + mlcut_member(1, 0x31, 0x33, "--pad"),
            {{"-a", "1"}, {"--pad", "22"},
             {"new.arc", entry("-a", 0x30) + entry("--pad", 0x31) + terminator(0x33) + "122"}}),
        untouched(mljoin, "new_after_the_end_of_options_is_an_archive", {"--", "--new", "new.arc", "a"}, new_files,
                  "--new: cannot read: " + file_not_found_text() + "\nnew.arc: cannot read: " +
                      file_not_found_text() + "\na: its table runs past the end of the archive\n",
                  1),
        // Taken, and of no use to a new archive.
        ran(mljoin, "as_is_with_new", {"--new", "new.arc", "--as-is", "a", "a"}, new_files,
            mlcut_member(0, 0x20, 0x21, "a"), with(new_files, "new.arc", entry("a", 0x20) + terminator(0x21) + "1")),
        refused(mljoin, "pad_zero", {"--pad", "0", "one.arc"}, one),
        refused(mljoin, "pad_negative", {"--pad", "-1", "one.arc"}, one),
        refused(mljoin, "pad_not_a_number", {"--pad", "x", "one.arc"}, one),
        refused(mljoin, "pad_with_a_sign", {"--pad", "+4", "one.arc"}, one),
        refused(mljoin, "pad_empty", {"--pad", "", "one.arc"}, one),
        refused(mljoin, "pad_past_32_bits", {"--pad", "4294967296", "one.arc"}, one),
        // The largest padding is a padding: two members padded so pass 4 GiB, refused before a byte is written.
        untouched(mljoin, "pad_largest", {"--new", "new.arc", "--pad", "4294967295", "a", "b"}, new_files,
                  "new.arc: the result would be 4 GiB or larger\n", 1),
        ran(mljoin, "pad_with_a_leading_zero", {"--pad", "08", "one.arc"}, one, mlcut_member(0, 32, 40, "a.bin"),
            with(one, "one.arc", one_padded)),
        refused(mljoin, "pad_missing_after_the_archive", {"one.arc", "--pad"}, one),
        refused(mljoin, "pad_with_equals", {"--pad=4", "one.arc"}, one),
        refused(mljoin, "pad_given_twice", {"--pad", "4", "--pad", "8", "one.arc"}, one),
        refused(mljoin, "pad_given_twice_alike", {"--pad", "4", "--pad", "4", "one.arc"}, one),
        ran(mljoin, "pad_between_archives", {"one.arc", "--pad", "4", "two.arc"}, one_and_two,
            mlcut_member(0, 32, 40, "a.bin") + mlcut_member(0, 32, 36, "b.bin"),
            with(with(one_and_two, "one.arc", one_padded), "two.arc", entry("b.bin", 32) + terminator(36) + "bye\0"s)),
        ran(mljoin, "as_is_after_the_archive", {"s.arc", "--as-is", "S.LZ"}, decompressed,
            mlcut_member(0, 32, 39, "S.LZ"), taken_as_is),
        ran(mljoin, "as_is_given_twice", {"--as-is", "S.LZ", "--as-is", "S.LZ", "s.arc"}, decompressed,
            mlcut_member(0, 32, 39, "S.LZ"), taken_as_is),
        untouched(mljoin, "as_is_of_no_member", {"--as-is", "T.LZ", "s.arc"}, decompressed,
                  "s.arc: member S.LZ: was a clean stream and is not one now (broken); recompress it with mlenc "
                  "S.LZ, or --as-is S.LZ takes it as it is\n",
                  1),
        refused(mljoin, "as_is_taking_an_option", {"--as-is", "--pad", "4", "s.arc"}, decompressed),
        refused(mljoin, "as_is_missing_after_the_archive", {"s.arc", "--as-is"}, decompressed),
        refused(mljoin, "end_of_options_alone", {"--"}, one),
        refused(mljoin, "pad_before_the_end_of_options_alone", {"--pad", "4", "--"}, one),
        refused(mljoin, "help_with_new", {"--help", "--new", "x"}, new_files),
    };
}

// mlenc and drenc on a file of their own form, `a`, and a plain one, `b`: --again makes `again_a` of `a`, printing
// `again_out`, and ends with `again_status`.
std::vector<OptionCase> encoder_cases(const std::string& program, const std::string& again_out, int again_status,
                                      const std::string& again_a) {
    // The row's good run compresses `a`, so its tree before has the plain text and its tree after
    // the stream. Both encoders can share these cases because nothing here spells out either one's
    // stream.
    const KitProgram& encoder = row(program);
    const std::string& text = encoder.before.at("a");
    const std::string& stream = encoder.after.at("a");
    // One run meets both kinds: `a` needs --again to be compressed, `b` does not.
    const FileTree files = {{"a", stream}, {"b", text}};
    // The 24 is the length of the row's text and has to change with it; the stream's length is
    // taken from the row.
    const std::string b_out = "b: 24 -> " + std::to_string(stream.size()) + "\n";
    // `b` holds the text that `a` was made from, so it ends as the very stream that `a` started
    // as.
    const FileTree again = {{"a", again_a}, {"b", stream}};
    // Where --again is in force, the status is what `a` earned, even when `b` is compressed after
    // it: a failure neither stops the later names nor is forgotten by them. After "--" the word is
    // a file name, so `a` is left alone with a message and status 1, and the file called --again
    // is still compressed.
    return {
        ran(program, "again_between_names", {"a", "--again", "b"}, files, again_out + b_out, again, again_status),
        ran(program, "again_after_names", {"a", "b", "--again"}, files, again_out + b_out, again, again_status),
        ran(program, "again_given_twice", {"--again", "--again", "a"}, files, again_out, with(files, "a", again_a),
            again_status),
        ran(program, "again_after_the_end_of_options_is_a_file", {"a", "--", "--again"},
            {{"a", stream}, {"--again", text}},
            "a: already compressed; --again compresses it once more\n--again: 24 -> " +
                std::to_string(stream.size()) + "\n",
            {{"a", stream}, {"--again", stream}}, 1),
        refused(program, "again_with_equals", {"--again=1", "a"}, files),
        refused(program, "again_before_the_end_of_options_alone", {"--again", "--"}, files),
        refused(program, "again_with_help", {"--again", "--help"}, files),
        refused(program, "version_with_again", {"--version", "--again", "a"}, files),
    };
}

// kitinfo: a size-prefixed stream and a file of no form.
std::vector<OptionCase> kitinfo_cases() {
    const std::string kitinfo = "kitinfo";
    // The row's own input, so that its expected text can serve again for the case that prints no
    // JSON.
    const std::string stream = row("kitinfo").before.at("a");
    const FileTree files = {{"a", stream}, {"b", "plain"}};
    // The sizes 24 and 10 describe the row's stream and are written out here, so they have to be
    // brought into line if that stream changes.
    const std::string json_a = "{\"file\":\"a\",\"form\":[\"size-prefixed-stream\"],\"clean\":true,\"test\":\"clean\","
                               "\"original_size\":24,\"compressed_size\":10,\"padding\":0,\"streams_tested\":1,"
                               "\"streams_not_clean\":0}";
    // A file of no form has an empty list and the two counts; the fields that describe a stream
    // are left out, not set to zero or null.
    const std::string json_b = "{\"file\":\"b\",\"form\":[],\"streams_tested\":0,\"streams_not_clean\":0}";
    // The output is an array even for one file, with one object to a line and a comma after each
    // but the last. A file of no form does not change the status, which stays 0. Once "--" has
    // made --json a file name, the report is the plain text one.
    return {
        untouched(kitinfo, "json_after_the_name", {"a", "--json"}, files, "[\n" + json_a + "\n]\n", 0),
        untouched(kitinfo, "json_between_names", {"a", "--json", "b"}, files,
                  "[\n" + json_a + ",\n" + json_b + "\n]\n", 0),
        untouched(kitinfo, "json_given_twice", {"--json", "--json", "a"}, files, "[\n" + json_a + "\n]\n", 0),
        untouched(kitinfo, "json_after_the_end_of_options_is_a_file", {"a", "--", "--json"},
                  {{"a", stream}, {"--json", "plain"}}, row("kitinfo").out + "--json: unknown\n--json: no stream\n", 0),
        refused(kitinfo, "json_with_equals", {"--json=1", "a"}, files),
        refused(kitinfo, "json_alone", {"--json"}, files),
        refused(kitinfo, "json_before_the_end_of_options_alone", {"--json", "--"}, files),
        refused(kitinfo, "json_with_help", {"--json", "--help"}, files),
    };
}

// The end of the options alone leaves each program as with no argument at all; a second one is a name; names after
// it are counted as any others.
std::vector<OptionCase> end_of_options_cases() {
    // The two files are built to tell which was read: the signature stands at 4 in one and at 1 in
    // the other, and the pieces have 8 and 5 bytes. Both give a BGM00.ZMD, so the name alone would
    // not show it.
    const FileTree container = {{"ALL_ZMD.DAT", "headLzs1aaaa"}, {"--", "xLzs1b"}};
    const FileTree& delta = row("undelta").before;
    const FileTree& summed = row("endelta").before;
    // The two programs undo each other, so the input of one is the expected output of the other,
    // and neither needs a text of its own here.
    const std::string& coded = delta.at("in");
    const std::string& decoded = summed.at("in");
    // What "no argument" means differs: kvcut turns to ALL_ZMD.DAT, mlcut and undelta print
    // nothing and end with 0, and mlext, kitinfo and endelta give their usage error. The first
    // "--" is dropped wherever it stands, between the names or after them, and is not counted as a
    // name.
    return {
        ran("kvcut", "end_of_options_alone", {"--"}, container,
            kvcut_header + kvcut_line(8, 4, "BGM00.ZMD") + kvcut_rule, with(container, "BGM00.ZMD", "Lzs1aaaa")),
        ran("kvcut", "end_of_options_twice", {"--", "--"}, container,
            kvcut_header + kvcut_line(5, 1, "BGM00.ZMD") + kvcut_rule, with(container, "BGM00.ZMD", "Lzs1b")),
        refused("kvcut", "two_names_after_the_end_of_options", {"--", "ALL_ZMD.DAT", "--"}, container),
        untouched("mlcut", "end_of_options_alone", {"--"}, row("mlcut").before, "", 0),
        refused("mlext", "end_of_options_alone", {"--"}, row("mlext").before),
        refused("kitinfo", "end_of_options_alone", {"--"}, row("kitinfo").before),
        untouched("undelta", "end_of_options_alone", {"--"}, delta, "", 0),
        ran("undelta", "end_of_options_between_names", {"in", "--", "out"}, delta, "", with(delta, "out", decoded)),
        refused("undelta", "three_names_after_the_end_of_options", {"--", "in", "out", "more"}, delta),
        refused("endelta", "end_of_options_alone", {"--"}, summed),
        ran("endelta", "end_of_options_after_names", {"in", "out", "--"}, summed, "", with(summed, "out", coded)),
        refused("endelta", "three_names_after_the_end_of_options", {"--", "in", "out", "more"}, summed),
    };
}

// Puts the lists together in one vector because the suite has a single instantiation. That makes
// the names share one space, which the program prefix keeps apart.
std::vector<OptionCase> all_cases() {
    std::vector<OptionCase> cases;
    // mlenc compresses its own stream once more; drenc cannot, as every stream of a signed one holds the signature.
    for (const std::vector<OptionCase>& more :
         {kvjoin_cases(), mljoin_cases(),
          encoder_cases("mlenc", "a: 14 -> 19\n", 0,
                        bytes({0x0E, 0x00, 0x00, 0x00, 0xFD, 0x18, 0x03, 0x00, 0xBF, 'h', 'e', 'l', 'l', 'o', 0x0F,
                               ' ', 0x05, 0x0E, '\n'})),
          encoder_cases("drenc", "a: cannot compress: every stream of it would hold the signature\n", 1,
                        row("drenc").after.at("a")),
          kitinfo_cases(), end_of_options_cases()}) {
        // Copied, since the elements of a braced list are const and cannot be moved from.
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

// Without members of its own: what a run needs is in its OptionCase.
class ProgramOption : public testing::TestWithParam<OptionCase> {};

TEST_P(ProgramOption, Runs) { check_case(GetParam().program, GetParam().run); }

// GoogleTest calls all_cases while it registers the tests, before the first one runs and whatever
// the filter selects. An exception from a lookup in a builder, such as before.at("a"), therefore
// ends the whole binary and not one case.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramOption, testing::ValuesIn(all_cases()), option_case_name);

}  // namespace
}  // namespace kit::test

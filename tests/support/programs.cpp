/*
 * Holds a table of the kit's programs, a row for each: its arguments, the files before and after a
 * good run, its help, and what is expected when reading, writing or reporting fails. Constants at
 * the top give the file contents, and helpers build help texts, manifests and the rows of programs
 * that come in pairs. make_programs joins these into a vector that kit_programs builds once and
 * keeps. The lookups hand out references and pointers into it; the functions after them turn a row
 * into a ProgramCase for check_case, or derive a result by comparing its two trees.
 */
#include "tests/support/programs.hpp"

#include "manifest/manifest_json.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/os_text.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/table_archive.hpp"
#include "tests/support/version.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kit::test {
namespace {

// One small file of each kind, with the results the kit makes of it: the encoders' are the shortest streams.
const std::string text = "hello hello hello hello\n";
// Four bytes of size and ten of stream, 14 in all. The flag byte 0xBF, read from its lowest bit,
// has its seventh bit clear: six literals, one copy of two bytes, then the literal line end. The
// copy therefore makes 24 - 6 - 1 = 17 bytes.
const std::string size_prefixed = le32(24) + bytes({0xBF, 'h', 'e', 'l', 'l', 'o', ' ', 0x05, 0x0E, '\n'});
// The same sequence of literals and copy behind a signature and a big-endian size, with the copy's
// two bytes encoded differently: 4 + 4 + 10 = 18 bytes.
const std::string signed_stream = "Lzs1" + be32(24) + bytes({0xBF, 'h', 'e', 'l', 'l', 'o', ' ', 0xEE, 0xFE, '\n'});
// Each byte after the first is the difference from the byte before it, so the running sums are
// 0x10, 0x11, 0x12, 0x13. undelta turns this into `summed`, endelta does the reverse.
const std::string delta = bytes({0x10, 0x01, 0x01, 0x01});
const std::string summed = bytes({0x10, 0x11, 0x12, 0x13});

// A container of two pieces behind four bytes of its own; the old one's second piece is shorter.
const std::string piece0 = "Lzs1aaaa";
// A complete stream, unlike piece0, which is a signature and filler. By its help, kvjoin takes a
// changed piece that is not a clean stream only with --as-is; this is the piece that changes in
// its row, piece0 stays the same.
const std::string piece1 = signed_stream;
// The pieces lie at 4 and 4 + 8 = 12, with lengths 8 and 18; the listing below repeats these
// numbers, so a change to a piece has to reach it too.
const std::string container = "head" + piece0 + piece1;
// Equal to `container` up to offset 12, so that kvjoin finds one piece to replace and one to keep.
const std::string old_container = "head" + piece0 + "Lzs1bb";
// Both kvcut and kvjoin print this. The rule must stay last, because kvcut's failed write is
// expected to print the listing without it, and the row gets that by cutting the rule's length off
// the end.
const std::string container_listing =
    kvcut_header + kvcut_line(8, 4, "BGM00.ZMD") + kvcut_line(18, 12, "BGM01.ZMD") + kvcut_rule;

// The member's entry and the closing one take 32 bytes, so the data starts there and "hello" ends
// at 32 + 5 = 37.
const std::string archive = table_archive({{"a.bin", 32}}, 37, "hello");
// One byte longer than the old member, so mljoin has to move the end to 38 as well as replace the
// data.
const std::string edited_archive = table_archive({{"a.bin", 32}}, 38, "HELLO!");

// One line of a help text: a form of the command and what it does.
struct Form {
    // What follows the program's name on the command line; empty for a run without arguments, as
    // kvcut and kvjoin allow.
    std::string form;
    std::string does;
};

// The one layout of every program's --help: the usage, each form of the command and what it does in one column,
// --help and --version last, the program's own notes, the end of the options and where to read more.
std::string help(const std::string& name, const std::vector<std::string>& usage, std::vector<Form> forms,
                 const std::vector<std::string>& notes = {}) {
    // `forms` is this function's own copy, so it can grow here and be padded below. The two
    // options go in before the width is measured, so that the column fits them too.
    forms.push_back({"--help", "show this text"});
    forms.push_back({"--version", "show the kit's name and version"});
    std::size_t width = 0;
    // The 2 leaves two spaces after the longest form: undelta's "INPUT OUTPUT" has 12 characters,
    // which makes the column 14 wide.
    for (const Form& form : forms) width = std::max(width, form.form.size() + 2);
    // front() needs at least one usage, so `usage` must not be empty.
    std::string help_text = "usage: " + name + " " + usage.front() + "\n";
    // Seven spaces, the length of "usage: ", line up a second usage under the first, as in
    // mljoin's help.
    for (std::size_t i = 1; i < usage.size(); ++i) help_text += "       " + name + " " + usage[i] + "\n";
    for (Form& form : forms) {
        // This can only pad, never cut, since the width is at least two more than any form's
        // length.
        form.form.resize(width, ' ');
        help_text += "  " + name + " " + form.form + form.does + "\n";
    }
    for (const std::string& note : notes) help_text += note + "\n";
    return help_text + "After \"--\" every argument is a file name, even one that begins with \"-\".\n" +
           "More in the manual page " + name + "(1) and in the kit's README.md.\n";
}

// The usage of the programs that take files alone: the command, then the two options.
std::string usage(const std::string& name, const std::string& command, const std::string& does,
                  const std::vector<std::string>& notes = {}) {
    // The command serves both as the usage and as the one form listed under it, so this suits a
    // program that is called in a single way.
    return help(name, {command}, {{command, does}}, notes);
}

const std::string temp_file_note =
    "One FILE is decoded first into @@TMP@@.DAT in the current directory (not FILE's), which must be writable; each "
    "of several into a file of its own beside it, several at once.";

// Shared by the encoders and kitinfo, which both read `a`; the status beside it differs, 1 for the
// encoders and 2 for kitinfo.
const std::string cannot_read_a = "a: cannot read: not a plain file\n";

// mlext or drext, which decompresses in place a file of the form its usage calls `form`: here `stream`, which holds
// `text`.
KitProgram decompressor(const std::string& name, const std::string& form, const std::string& stream) {
    // The compressed size leaves out the header, so both forms give 10: 14 - 4 for the
    // size-prefixed stream and 18 - 8 for the signed one.
    const std::string report = decompress_report(name, "a", 10, 24);
    // An input that cannot be opened is reported before its name and sizes, so only the banner
    // precedes the error. A directory, a pipe and a file held by another run all give this text.
    const std::string cannot_open_a = decompress_banner(name) + "error: can't open a\n";
    // The status tells the failures apart: -1 for wrong usage, -2 for an input that cannot be
    // opened, -4 for a result that cannot be written. The stream survives a failed write because,
    // as the note in the help says, the decoding goes to a temporary file first.
    return {.name = name,
            .help = usage(name, "FILE...", "decompress each FILE, " + form + ", in place", {temp_file_note}),
            .args = {"a"},
            .before = {{"a", stream}},
            .out = report + complete,
            .after = {{"a", text}},
            .input = "a",
            .temporary = "@@TMP@@",
            .usage = decompress_banner(name) + "usage: " + name + " <filename>\n",
            .usage_status = -1,
            .report_lost_status = 1,
            .write_fails = Outcome{report + "error: can't write tempfile\n", -4, {{"a", stream}}},
            .input_is_directory = {cannot_open_a, -2, {{"a/", ""}}},
            .input_is_pipe = {cannot_open_a, -2, {}},
            .replaced_held = Outcome{cannot_open_a, -2, {{"a", stream}}}};
}

// mlenc or drenc, which compresses a file in place into the form its usage calls `form`: here `text` into `stream`.
KitProgram encoder(const std::string& name, const std::string& form, const std::string& stream) {
    // The sizes in `out` count whole files, headers included: "24 -> 14" for mlenc and "24 -> 18"
    // for drenc. Wrong usage ends with 2 and the other failures with 1, and a failed write or a
    // held file leaves the original text in place.
    return {.name = name,
            .help = help(name, {"[--again] [--jobs N] FILE..."},
                         {{"FILE...", "compress each FILE in place into " + form},
                          {"--again FILE...", "compress each FILE even when it is already such a stream"},
                          {"--jobs N FILE...",
                           "compress up to N files at once (1 to 256; by default one for each processor the run may "
                           "use)"}}),
            .args = {"a"},
            .before = {{"a", text}},
            .out = "a: 24 -> " + std::to_string(stream.size()) + "\n",
            .after = {{"a", stream}},
            .input = "a",
            .temporary = ".kit-",
            .usage = "usage: " + name + " [--again] [--jobs N] FILE...\n",
            .usage_status = 2,
            .report_lost_status = 1,
            .write_fails = Outcome{"a: cannot write the result: File too large\n", 1, {{"a", text}}},
            .input_is_directory = {cannot_read_a, 1, {{"a/", ""}}},
            .input_is_pipe = {cannot_read_a, 1, {}},
            .replaced_held = Outcome{"a: cannot read: in use by another run\n", 1, {{"a", text}}}};
}


// A view, not a copy: the string must outlive the span and keep its contents while the span is in
// use.
std::span<const std::uint8_t> span_of(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The manifest of the folder kitunpack makes of the file `a` that holds `stream`, the size-prefixed stream of
// `content`.
std::string unpacked_manifest(const std::string& stream, const std::string& content) {
    // The length of the whole file, its four-byte size included: 14 for `size_prefixed`, 10 for
    // `old_size_prefixed`.
    const auto length = static_cast<std::uint32_t>(stream.size());
    std::string kit = version_line();
    // Drops the last character of the version line before it goes into the manifest; pop_back
    // needs a line that is not empty.
    kit.pop_back();
    // The file is a single stream, so the source and its one part share length and checksum, and
    // the part begins at 0. The part also records the size and checksum of the decoded content. By
    // kitrepack's help, a part file that still has its recorded checksum is taken as stored, and a
    // changed one is compressed again.
    const Manifest manifest{
        .kit = std::move(kit),
        .source_name = "a",
        .source = {length, checksum_of(span_of(stream))},
        .form = SourceForm::size_prefixed_stream,
        .parts = {{"a", "a", PartForm::size_prefixed_stream, 0, length, checksum_of(span_of(stream)), 0, 1,
                   static_cast<std::uint32_t>(content.size()), checksum_of(span_of(content))}}};
    return manifest_json(manifest);
}

// A stream of other content than `text`, which the folder's edit replaces.
const std::string old_size_prefixed = le32(5) + bytes({0x1F, 'h', 'e', 'l', 'l', 'o'});
// Records "hello" as the content of a.d/a, while kitrepack's row puts `text` there, so the part
// counts as changed. If both were the same, the row would have nothing to repack.
const std::string old_manifest = unpacked_manifest(old_size_prefixed, "hello");
// The sizes follow from the two streams: 24 bytes of text stored in 14, and a file that grows from
// 4 + 1 + 5 = 10 bytes to 14, as it holds nothing but this part.
const std::string repacked =
    "a.d/a: changed, 24 bytes, stored in 14\na.d: a repacked: 1 part changed, 10 -> 14 bytes\n";

// A row describes one good run and how the same run ends when something goes wrong. An Outcome
// lists standard output, status and the tree left behind, in that order. Failure texts belong to
// the output because check_case expects an empty standard error. In a tree, a name ending in a
// slash is a folder, and the trees for input_is_pipe leave the pipe itself out. Fields must be
// named in the order KitProgram declares them, as designated initializers demand.
std::vector<KitProgram> make_programs() {
    // Here too the compressed size is 10, not 14, as the four bytes of the size prefix are not
    // counted.
    const std::string kitinfo_report = "a: size-prefixed stream, original size 24, compressed size 10: clean\n"
                                       "a: 1 stream tested, all clean\n";
    // What a failed write leaves depends on how the program writes. kvcut and mlcut write straight
    // to their results, so the last one stays a byte short (17 of 18 bytes, "hell" of "hello") and
    // the status is still 0. kitunpack leaves no folder behind. Rows with a `temporary` name keep
    // the file whose replacement failed. kitrepack replaces the source first and the manifest
    // second, so a failure at the manifest leaves the new source beside the old manifest, the same
    // state as in between_replacements.
    return {
        {.name = "kvcut",
         .help = help("kvcut", {"[CONTAINER]"},
                      {{"", "cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)"},
                       {"CONTAINER", "cut CONTAINER the same way"}}),
         .args = {},
         .before = {{"ALL_ZMD.DAT", container}},
         .out = container_listing,
         .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
         .input = "ALL_ZMD.DAT",
         .temporary = "",
         .usage = "usage: kvcut [CONTAINER]\n",
         .usage_status = 2,
         .report_lost_status = 1,
         // The piece that failed keeps what reached it.
         .write_fails =
             Outcome{container_listing.substr(0, container_listing.size() - kvcut_rule.size()) +
                         "catch unable to write to stream\n",
                     0,
                     {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1.substr(0, piece1.size() - 1)}}},
         .input_is_directory = {"catch ALL_ZMD.DAT: " + folder_read_text() + "\n", 0, {{"ALL_ZMD.DAT/", ""}}},
         // A pipe that no one writes to reads as empty.
         .input_is_pipe = {kvcut_header + kvcut_rule, 0, {}},
         .replaced_held = std::nullopt},
        {.name = "mlcut",
         .help = usage("mlcut", "ARCHIVE...",
                       "write each archive's members into the current directory (overwritten)"),
         .args = {"one.arc"},
         .before = {{"one.arc", archive}},
         .out = mlcut_member(0, 32, 37, "a.bin"),
         .after = {{"one.arc", archive}, {"a.bin", "hello"}},
         .input = "one.arc",
         .temporary = "",
         .usage = "usage: mlcut ARCHIVE...\n",
         .usage_status = 2,
         .report_lost_status = 1,
         .write_fails = Outcome{mlcut_member(0, 32, 37, "a.bin") + "catch unable to write to stream\n",
                                0,
                                {{"one.arc", archive}, {"a.bin", "hell"}}},
         .input_is_directory = {"catch one.arc: " + folder_read_text() + "\n", 0, {{"one.arc/", ""}}},
         .input_is_pipe = {"catch ArrayBoundsError mlcut(17)\n", 0, {}},
         .replaced_held = std::nullopt},
        decompressor("mlext", "a size-prefixed LZSS stream", size_prefixed),
        decompressor("drext", "an \"Lzs1\" LZSS stream", signed_stream),
        {.name = "undelta",
         .help = help("undelta", {"INPUT [OUTPUT]"},
                      {{"INPUT", "undo the delta coding of INPUT in place"},
                       {"INPUT OUTPUT", "write the decoding to OUTPUT; INPUT stays as it was"}}),
         .args = {"in"},
         .before = {{"in", delta}},
         .out = "",
         .after = {{"in", summed}},
         .input = "in",
         .temporary = ".kit-",
         .usage = "usage: undelta INPUT [OUTPUT]\n",
         .usage_status = 2,
         .report_lost_status = 1,
         .write_fails = Outcome{undelta_cannot_write + "in\n", 1, {{"in", delta}}},
         .input_is_directory = {undelta_no_file + "in\n", 1, {{"in/", ""}}},
         .input_is_pipe = {undelta_no_file + "in\n", 1, {}},
         .replaced_held = Outcome{undelta_no_file + "in\n", 1, {{"in", delta}}}},
        encoder("mlenc", "a size-prefixed LZSS stream, the shortest there is", size_prefixed),
        encoder("drenc", "a signed LZSS stream, the shortest without \"Lzs1\"", signed_stream),
        {.name = "kvjoin",
         .help = help("kvjoin", {"[--new] [--pieces N] [--as-is PIECE]... [NAME]"},
                      {{"", "join BGM00.ZMD, BGM01.ZMD, ... here into ALL_ZMD.DAT, the inverse of kvcut (replaced)"},
                       {"NAME", "join them into the container NAME"},
                       {"--new [NAME]", "make the new container NAME (ALL_ZMD.DAT) of them"},
                       {"--pieces N", "join N pieces where the container held another number"},
                       {"--as-is PIECE", "join a changed piece that is not a clean stream as it is"}}),
         .args = {},
         .before = {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
         .out = container_listing,
         .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
         .input = "BGM01.ZMD",
         .temporary = ".kit-",
         .usage = "usage: kvjoin [--new] [--pieces N] [--as-is PIECE]... [NAME]\n",
         .usage_status = 2,
         .report_lost_status = 1,
         // The listing of the result goes out before the result is written.
         .write_fails = Outcome{container_listing + "ALL_ZMD.DAT: cannot write: File too large\n",
                                1,
                                {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}}},
         .input_is_directory = {"BGM01.ZMD: not a plain file\n",
                                1,
                                {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD/", ""}}},
         .input_is_pipe = {"BGM01.ZMD: not a plain file\n",
                           1,
                           {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}}},
         .replaced_held = Outcome{"ALL_ZMD.DAT: cannot read: in use by another run\n",
                                  1,
                                  {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}}}},
        {.name = "mljoin",
         .help = help("mljoin", {"[--pad N] [--as-is MEMBER]... ARCHIVE...", "--new ARCHIVE [--pad N] FILE..."},
                      {{"ARCHIVE...", "rebuild each table archive from its members' files here, the inverse of mlcut"},
                       {"--new ARCHIVE FILE...", "make the new archive ARCHIVE of the files given"},
                       {"--pad N ...", "follow every member with zero bytes up to a multiple of N"},
                       {"--as-is MEMBER ...", "take a member that was a clean stream and is not one now as it is"}}),
         .args = {"one.arc"},
         .before = {{"one.arc", archive}, {"a.bin", "HELLO!"}},
         .out = mlcut_member(0, 32, 38, "a.bin"),
         .after = {{"one.arc", edited_archive}, {"a.bin", "HELLO!"}},
         .input = "one.arc",
         .temporary = ".kit-",
         .usage = "usage: mljoin [--pad N] [--as-is MEMBER]... ARCHIVE...\n       mljoin --new ARCHIVE [--pad N] FILE...\n",
         .usage_status = 2,
         .report_lost_status = 1,
         .write_fails = Outcome{mlcut_member(0, 32, 38, "a.bin") + "one.arc: cannot write: File too large\n",
                                1,
                                {{"one.arc", archive}, {"a.bin", "HELLO!"}}},
         .input_is_directory = {"one.arc: not a plain file\n", 1, {{"one.arc/", ""}, {"a.bin", "HELLO!"}}},
         .input_is_pipe = {"one.arc: not a plain file\n", 1, {{"a.bin", "HELLO!"}}},
         .replaced_held =
             Outcome{"one.arc: cannot read: in use by another run\n", 1, {{"one.arc", archive}, {"a.bin", "HELLO!"}}}},
        {.name = "endelta",
         .help = help("endelta", {"IN [OUT]"},
                      {{"IN", "delta-code IN byte by byte in place, the inverse of undelta"},
                       {"IN OUT", "write the coding to OUT; IN stays as it was"}}),
         .args = {"in"},
         .before = {{"in", summed}},
         .out = "",
         .after = {{"in", delta}},
         .input = "in",
         .temporary = ".kit-",
         .usage = "usage: endelta IN [OUT]\n",
         .usage_status = 2,
         .report_lost_status = 1,
         .write_fails = Outcome{"in: cannot write: File too large\n", 1, {{"in", summed}}},
         .input_is_directory = {"in: not a plain file\n", 1, {{"in/", ""}}},
         .input_is_pipe = {"in: not a plain file\n", 1, {}},
         .replaced_held = Outcome{"in: cannot read: in use by another run\n", 1, {{"in", summed}}}},
        {.name = "kitinfo",
         .help = help("kitinfo", {"[--json] FILE..."},
                      {{"FILE...",
                        "say what each FILE is, list what it holds and test every stream in it, writing nothing"},
                       {"--json FILE...", "the same as one JSON array, an object for each file"}},
                      {"A FILE is a signed or size-prefixed stream, a container, a table archive, or unknown.",
                       "Exit status: 0 every stream clean, 1 a stream truncated, broken or surplus, 2 a file "
                       "unreadable,",
                       "3 the report could not be written (this wins)."}),
         .args = {"a"},
         .before = {{"a", size_prefixed}},
         .out = kitinfo_report,
         .after = {{"a", size_prefixed}},
         .input = "a",
         .temporary = "",
         // Not 1, which says a stream is not clean.
         .usage = "usage: kitinfo [--json] FILE...\n",
         .usage_status = 2,
         .report_lost_status = 3,
         .write_fails = std::nullopt,
         .input_is_directory = {cannot_read_a, 2, {{"a/", ""}}},
         .input_is_pipe = {cannot_read_a, 2, {}},
         .replaced_held = std::nullopt},
        {.name = "kitunpack",
         .help = help("kitunpack", {"[--into DIR] FILE..."},
                      {{"FILE...", "take each FILE apart into the new folder FILE.d: its parts decoded, and a manifest"},
                       {"--into DIR FILE", "take FILE apart into the new folder DIR"}},
                      {"A FILE is a container, a table archive or a stream, as kitinfo tells them; kitrepack puts the "
                       "folder back."}),
         .args = {"a"},
         .before = {{"a", size_prefixed}},
         .out = "a: unpacked into a.d: 1 part, 1 decoded\n",
         .after = {{"a", size_prefixed}, {"a.d/", ""}, {"a.d/a", text}, {"a.d/kit-manifest.json", unpacked_manifest(size_prefixed, text)}},
         .input = "a",
         .temporary = "",
         .usage = "usage: kitunpack [--into DIR] FILE...\n",
         .usage_status = 2,
         .report_lost_status = 1,
         // The manifest, the largest file, is written last: the folder and every part go with it.
         .write_fails = Outcome{"a.d: cannot write: File too large\n", 1, {{"a", size_prefixed}}},
         .input_is_directory = {"a: not a plain file\n", 1, {{"a/", ""}}},
         .input_is_pipe = {"a: not a plain file\n", 1, {}},
         .replaced_held = std::nullopt,
         .names_results_after_input = true},
        {.name = "kitrepack",
         .help = help("kitrepack", {"[--rebuild] [--dry-run] [--from FILE] [--to FILE] DIR..."},
                      {{"DIR...", "put each folder made by kitunpack back into its file, DIR without .d (replaced)"},
                       {"--from FILE DIR", "take the parts that did not change from FILE, a copy of that file"},
                       {"--to FILE DIR", "write the result to the new file FILE; the source stays as it was"},
                       {"--dry-run DIR...", "say what would change, writing nothing"},
                       {"--rebuild DIR...", "rebuild even when nothing changed: it must give the file byte for byte"}},
                      {"A part whose file has its recorded checksum is taken as the file stores it; a changed one is "
                       "compressed again."}),
         .args = {"a.d"},
         .before = {{"a", old_size_prefixed}, {"a.d/", ""}, {"a.d/a", text}, {"a.d/kit-manifest.json", old_manifest}},
         .out = repacked,
         .after = {{"a", size_prefixed},
                   {"a.d/", ""},
                   {"a.d/a", text},
                   {"a.d/kit-manifest.json", unpacked_manifest(size_prefixed, text)}},
         .input = "a.d/a",
         .temporary = ".kit-",
         .usage = "usage: kitrepack [--rebuild] [--dry-run] [--from FILE] [--to FILE] DIR...\n",
         .usage_status = 2,
         .report_lost_status = 1,
         // The manifest, the largest file, follows the source, which the folder then repacks into a manifest again.
         .write_fails = Outcome{repacked + "a.d/kit-manifest.json: cannot write: File too large\n",
                                1,
                                {{"a", size_prefixed},
                                 {"a.d/", ""},
                                 {"a.d/a", text},
                                 {"a.d/kit-manifest.json", old_manifest}}},
         .input_is_directory = {"a.d/a: not a plain file\n",
                                1,
                                {{"a", old_size_prefixed}, {"a.d/", ""}, {"a.d/a/", ""},
                                 {"a.d/kit-manifest.json", old_manifest}}},
         .input_is_pipe = {"a.d/a: not a plain file\n",
                           1,
                           {{"a", old_size_prefixed}, {"a.d/", ""}, {"a.d/kit-manifest.json", old_manifest}}},
         .replaced_held = Outcome{"a: cannot read: in use by another run\n",
                                  1,
                                  {{"a", old_size_prefixed},
                                   {"a.d/", ""},
                                   {"a.d/a", text},
                                   {"a.d/kit-manifest.json", old_manifest}}},
         .between_replacements = {{"a", size_prefixed},
                                  {"a.d/", ""},
                                  {"a.d/a", text},
                                  {"a.d/kit-manifest.json", old_manifest}},
         .names_results_after_input = true},
    };
}

}  // namespace

std::span<const KitProgram> kit_programs() {
    // Built on the first call, once even when several threads call together, and kept until the
    // program ends. make_programs reads the constants above, so the first call has to come after
    // they are initialized, which another file's static initializer cannot count on.
    static const std::vector<KitProgram> programs = make_programs();
    return programs;
}

// A name that no row has throws rather than giving a null or default row, so a misspelt name in a
// test cannot pass unnoticed and callers have nothing to check.
const KitProgram& kit_program(std::string_view name) {
    const auto programs = kit_programs();
    // Compares each row's `name` through the projection. The iterator points into the static
    // vector, not into the local span, so the reference returned from it stays valid after this
    // function ends.
    const auto row = std::ranges::find(programs, name, &KitProgram::name);
    if (row == programs.end()) throw std::invalid_argument("no program of the kit is named " + std::string(name));
    return *row;
}

// Gives pointers into the static table instead of copies. They stay valid because the vector is
// neither changed nor resized once it is built.
std::vector<const KitProgram*> replacing_programs() {
    std::vector<const KitProgram*> programs;
    for (const KitProgram& program : kit_programs()) {
        if (program.replaces()) programs.push_back(&program);
    }
    return programs;
}

// GoogleTest wants test names that are unique and made of letters, digits and '_'. The rows' names
// meet this as they are, and a new row's name has to as well.
std::string program_name(const testing::TestParamInfo<const KitProgram*>& info) { return info.param->name; }

// GoogleTest finds this overload through the namespace of KitProgram. Without it, a pointer
// parameter would be printed as an address, which can differ from run to run.
void PrintTo(const KitProgram* program, std::ostream* stream) { *stream << program->name; }

// A good run is an ending like the others, with the row's own output, status 0 and its `after`
// tree, so run_ending builds the case.
ProgramCase good_run(const KitProgram& program, std::string name, RunOptions options) {
    return run_ending(program, std::move(name), std::move(options), {program.out, 0, program.after});
}

// `args` and `before` are copied, since the row is shared, while the arguments taken by value are
// moved. The case starts from the row's own `before` tree whatever the outcome, so a test whose
// input is a directory, for example, has to change `before` in the result.
ProgramCase run_ending(const KitProgram& program, std::string name, RunOptions options, Outcome outcome) {
    return {.name = std::move(name),
            .args = program.args,
            .before = program.before,
            .out = std::move(outcome.out),
            .status = outcome.status,
            .after = std::move(outcome.after),
            .options = std::move(options)};
}

// Compares the two trees and returns the first file, in the tree's order, that was there before
// and is changed or gone afterwards. For kvjoin that is ALL_ZMD.DAT, as its pieces stay the same.
// kitrepack changes both its source and its manifest, but only one name is returned.
std::string replaced_file(const KitProgram& program) {
    for (const auto& [name, bytes] : program.before) {
        const auto after = program.after.find(name);
        // The test for end() must come first, because a file that is gone has no entry whose bytes
        // could be compared.
        if (after == program.after.end() || after->second != bytes) return name;
    }
    // Reached when nothing that was there has changed: kvcut only adds files, and kitinfo writes
    // none.
    return "";
}

// The size in bytes of the largest file the run creates or changes, 0 when there is none, as for
// kitinfo. The write_fails trees of kvcut and mlcut match a limit one byte below it: 18 - 1 = 17
// bytes of BGM01.ZMD and 5 - 1 = 4 of a.bin.
std::uint64_t largest_result(const KitProgram& program) {
    std::uint64_t largest = 0;
    for (const auto& [name, bytes] : program.after) {
        const auto before = program.before.find(name);
        // Leaves out files the run did not touch: kvcut's container has 30 bytes, more than any
        // piece, and would otherwise hide the 18 of the largest one.
        if (before == program.before.end() || before->second != bytes) largest = std::max(largest, bytes.size());
    }
    return largest;
}

std::string fault_name(StdoutFault fault) {
    // There is no default label, so that compilers which check switches over an enum can warn when
    // a new fault has no name here. The return below covers a value outside the enumerators.
    switch (fault) {
    case StdoutFault::none: return "none";
    case StdoutFault::full_device: return "full_device";
    case StdoutFault::broken_pipe: return "broken_pipe";
    case StdoutFault::closed: return "closed";
    }
    return "unknown";
}

Outcome when_report_lost(const KitProgram& program) {
    // undelta and endelta print nothing in a good run, so there is no report to lose, and the run
    // must still succeed with its result in place.
    if (program.out.empty()) return {"", 0, program.after};
    // The expected output is empty because none of the report arrives. A program that replaces
    // files must leave them as they were, so the report has to go out before the replacement; for
    // the others the results they wrote stay. The status comes from the row, as kitinfo uses 3
    // where the others use 1.
    return {"", program.report_lost_status, program.replaces() ? program.before : program.after};
}

}  // namespace kit::test

#include "tests/support/programs.hpp"

#include "tests/support/os_text.hpp"
#include "tests/support/program_texts.hpp"

#include <algorithm>
#include <utility>

namespace kit::test {
namespace {

// One small file of each kind, with the results the kit makes of it: the encoders' are the shortest streams.
const std::string text = "hello hello hello hello\n";
const std::string size_prefixed = le32(24) + bytes({0xBF, 'h', 'e', 'l', 'l', 'o', ' ', 0x05, 0x0E, '\n'});
const std::string signed_stream = "Lzs1" + be32(24) + bytes({0xBF, 'h', 'e', 'l', 'l', 'o', ' ', 0xEE, 0xFE, '\n'});
const std::string delta = bytes({0x10, 0x01, 0x01, 0x01});
const std::string summed = bytes({0x10, 0x11, 0x12, 0x13});

// A container of two pieces behind four bytes of its own; the old one's second piece is shorter.
const std::string piece0 = "Lzs1aaaa";
const std::string piece1 = "Lzs1bbbbbb";
const std::string container = "head" + piece0 + piece1;
const std::string old_container = "head" + piece0 + "Lzs1bb";
const std::string container_listing =
    kvcut_header + kvcut_line(8, 4, "BGM00.ZMD") + kvcut_line(10, 12, "BGM01.ZMD") + kvcut_rule;

const std::string archive = table_archive({{"a.bin", 32}}, 37, "hello");
const std::string edited_archive = table_archive({{"a.bin", 32}}, 38, "HELLO!");

// The usage of the programs that take files alone: the command, then the two options, in one column.
std::string usage(const std::string& name, const std::string& command, const std::string& does) {
    const std::size_t width = std::max<std::size_t>(command.size(), std::string("--version").size()) + 2;
    auto line = [&](std::string form, const std::string& meaning) {
        form.resize(width, ' ');
        return "  " + name + " " + form + meaning + "\n";
    };
    return "usage: " + name + " " + command + "\n" + line(command, does) + line("--help", "show this text") +
           line("--version", "show the kit's name and version") + "More in the manual page " + name +
           "(1) and in the kit's README.md.\n";
}

// The encoders' usage, which has an option of their own: a file that is already such a stream is compressed
// only with it.
std::string encoder_usage(const std::string& name, const std::string& makes) {
    return "usage: " + name + " [--again] FILE...\n  " + name + " FILE...          compress each FILE in place into " +
           makes + "\n  " + name + " --again FILE...  compress each FILE even when it is already such a stream\n  " +
           name + " --help           show this text\n  " + name + " --version        show the kit's name and version\n" +
           "More in the manual page " + name + "(1) and in the kit's README.md.\n";
}

std::vector<KitProgram> make_programs() {
    const std::string mlext_report = decompress_report("mlext", "a", 10, 24);
    const std::string drext_report = decompress_report("drext", "a", 10, 24);
    const std::string cannot_read_a = "a: cannot read: not a plain file\n";
    const std::string kitinfo_report = "a: size-prefixed stream, original size 24, compressed size 10: clean\n"
                                       "a: 1 stream tested, all clean\n";
    return {
        {.name = "kvcut",
         .help = "usage: kvcut [CONTAINER]\n"
                 "  kvcut            cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)\n"
                 "  kvcut CONTAINER  cut CONTAINER the same way\n"
                 "  kvcut --help     show this text\n"
                 "  kvcut --version  show the kit's name and version\n"
                 "More in the manual page kvcut(1) and in the kit's README.md.\n",
         .args = {},
         .before = {{"ALL_ZMD.DAT", container}},
         .out = container_listing,
         .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
         .input = "ALL_ZMD.DAT",
         .temporary = "",
         .report_lost_status = 1,
         // The piece that failed keeps what reached it.
         .write_fails =
             Outcome{container_listing.substr(0, container_listing.size() - kvcut_rule.size()) +
                         "catch unable to write to stream\n",
                     0,
                     {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1.substr(0, 9)}}},
         .input_is_directory = {"catch ALL_ZMD.DAT: " + folder_read_text() + "\n", 0, {{"ALL_ZMD.DAT/", ""}}},
         // A pipe that no one writes to reads as empty.
         .input_is_pipe = {kvcut_header + kvcut_rule, 0, {}}},
        {.name = "mlcut",
         .help = usage("mlcut", "ARCHIVE...",
                       "write each archive's members into the current directory (overwritten)"),
         .args = {"one.arc"},
         .before = {{"one.arc", archive}},
         .out = mlcut_member(0, 32, 37, "a.bin"),
         .after = {{"one.arc", archive}, {"a.bin", "hello"}},
         .input = "one.arc",
         .temporary = "",
         .report_lost_status = 1,
         .write_fails = Outcome{mlcut_member(0, 32, 37, "a.bin") + "catch unable to write to stream\n",
                                0,
                                {{"one.arc", archive}, {"a.bin", "hell"}}},
         .input_is_directory = {"catch one.arc: " + folder_read_text() + "\n", 0, {{"one.arc/", ""}}},
         .input_is_pipe = {"catch ArrayBoundsError mlcut(17)\n", 0, {}}},
        {.name = "mlext",
         .help = usage("mlext", "FILE...", "decompress each FILE, a size-prefixed LZSS stream, in place"),
         .args = {"a"},
         .before = {{"a", size_prefixed}},
         .out = mlext_report + complete,
         .after = {{"a", text}},
         .input = "a",
         .temporary = "@@TMP@@",
         .report_lost_status = 1,
         .write_fails = Outcome{mlext_report + "error: can't write tempfile\n", -4, {{"a", size_prefixed}}},
         .input_is_directory = {decompress_banner("mlext") + "error: can't open a\n", -2, {{"a/", ""}}},
         .input_is_pipe = {decompress_banner("mlext") + "error: can't open a\n", -2, {}}},
        {.name = "drext",
         .help = usage("drext", "FILE...", "decompress each FILE, an \"Lzs1\" LZSS stream, in place"),
         .args = {"a"},
         .before = {{"a", signed_stream}},
         .out = drext_report + complete,
         .after = {{"a", text}},
         .input = "a",
         .temporary = "@@TMP@@",
         .report_lost_status = 1,
         .write_fails = Outcome{drext_report + "error: can't write tempfile\n", -4, {{"a", signed_stream}}},
         .input_is_directory = {decompress_banner("drext") + "error: can't open a\n", -2, {{"a/", ""}}},
         .input_is_pipe = {decompress_banner("drext") + "error: can't open a\n", -2, {}}},
        {.name = "undelta",
         .help = "usage: undelta INPUT [OUTPUT]\n"
                 "  undelta INPUT         undo the delta coding of INPUT in place\n"
                 "  undelta INPUT OUTPUT  write the decoding to OUTPUT; INPUT stays as it was\n"
                 "  undelta --help        show this text\n"
                 "  undelta --version     show the kit's name and version\n"
                 "More in the manual page undelta(1) and in the kit's README.md.\n",
         .args = {"in"},
         .before = {{"in", delta}},
         .out = "",
         .after = {{"in", summed}},
         .input = "in",
         .temporary = ".kit-",
         .report_lost_status = 1,
         .write_fails = Outcome{undelta_cannot_write + "in\n", 1, {{"in", delta}}},
         .input_is_directory = {undelta_no_file + "in\n", 1, {{"in/", ""}}},
         .input_is_pipe = {undelta_no_file + "in\n", 1, {}}},
        {.name = "mlenc",
         .help = encoder_usage("mlenc", "a size-prefixed LZSS stream, the shortest there is"),
         .args = {"a"},
         .before = {{"a", text}},
         .out = "a: 24 -> 14\n",
         .after = {{"a", size_prefixed}},
         .input = "a",
         .temporary = ".kit-",
         .report_lost_status = 1,
         .write_fails = Outcome{"a: cannot write the result: File too large\n", 1, {{"a", text}}},
         .input_is_directory = {cannot_read_a, 1, {{"a/", ""}}},
         .input_is_pipe = {cannot_read_a, 1, {}}},
        {.name = "drenc",
         .help = encoder_usage("drenc", "a signed LZSS stream, the shortest without \"Lzs1\""),
         .args = {"a"},
         .before = {{"a", text}},
         .out = "a: 24 -> 18\n",
         .after = {{"a", signed_stream}},
         .input = "a",
         .temporary = ".kit-",
         .report_lost_status = 1,
         .write_fails = Outcome{"a: cannot write the result: File too large\n", 1, {{"a", text}}},
         .input_is_directory = {cannot_read_a, 1, {{"a/", ""}}},
         .input_is_pipe = {cannot_read_a, 1, {}}},
        {.name = "kvjoin",
         .help = "usage: kvjoin [--pieces N] [NAME]\n"
                 "Joins BGM00.ZMD, BGM01.ZMD, ... in the current directory into the container NAME (ALL_ZMD.DAT), "
                 "the\ninverse of kvcut; --pieces N joins N pieces where the container held another number.\n"
                 "See kvjoin(1).\n",
         .args = {},
         .before = {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
         .out = container_listing,
         .after = {{"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}},
         .input = "BGM01.ZMD",
         .temporary = ".kit-",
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
                           {{"ALL_ZMD.DAT", old_container}, {"BGM00.ZMD", piece0}}}},
        {.name = "mljoin",
         .help = "usage: mljoin [--pad N] ARCHIVE...\n"
                 "       mljoin --new ARCHIVE [--pad N] FILE...\n"
                 "Rebuilds each table archive from the member files of its names in the current directory, the "
                 "inverse of\nmlcut, or makes a new archive of the files given; --pad N follows every member with "
                 "zero bytes up to a\nmultiple of N.\nSee mljoin(1).\n",
         .args = {"one.arc"},
         .before = {{"one.arc", archive}, {"a.bin", "HELLO!"}},
         .out = mlcut_member(0, 32, 38, "a.bin"),
         .after = {{"one.arc", edited_archive}, {"a.bin", "HELLO!"}},
         .input = "one.arc",
         .temporary = ".kit-",
         .report_lost_status = 1,
         .write_fails = Outcome{mlcut_member(0, 32, 38, "a.bin") + "one.arc: cannot write: File too large\n",
                                1,
                                {{"one.arc", archive}, {"a.bin", "HELLO!"}}},
         .input_is_directory = {"one.arc: not a plain file\n", 1, {{"one.arc/", ""}, {"a.bin", "HELLO!"}}},
         .input_is_pipe = {"one.arc: not a plain file\n", 1, {{"a.bin", "HELLO!"}}}},
        {.name = "endelta",
         .help = "usage: endelta IN [OUT]\n"
                 "Delta-codes IN byte by byte, the inverse of undelta: into OUT, or over IN when OUT is not given.\n"
                 "See endelta(1).\n",
         .args = {"in"},
         .before = {{"in", summed}},
         .out = "",
         .after = {{"in", delta}},
         .input = "in",
         .temporary = ".kit-",
         .report_lost_status = 1,
         .write_fails = Outcome{"in: cannot write: File too large\n", 1, {{"in", summed}}},
         .input_is_directory = {"in: not a plain file\n", 1, {{"in/", ""}}},
         .input_is_pipe = {"in: not a plain file\n", 1, {}}},
        {.name = "kitinfo",
         .help = "usage: kitinfo [--json] FILE...\n"
                 "Says what each FILE is (a signed or size-prefixed stream, a container, a table archive, or "
                 "unknown),\nlists what it holds and tests every stream in it, writing nothing.\n"
                 "  --json     one JSON array, an object for each file\n"
                 "  --help     this text\n"
                 "  --version  the kit's name and version\n"
                 "Exit status: 0 every stream clean, 1 a stream truncated, broken or surplus, 2 a file unreadable,\n"
                 "3 the report could not be written (this wins).\n",
         .args = {"a"},
         .before = {{"a", size_prefixed}},
         .out = kitinfo_report,
         .after = {{"a", size_prefixed}},
         .input = "a",
         .temporary = "",
         // Not 1, which says a stream is not clean.
         .report_lost_status = 3,
         .write_fails = std::nullopt,
         .input_is_directory = {cannot_read_a, 2, {{"a/", ""}}},
         .input_is_pipe = {cannot_read_a, 2, {}}},
    };
}

}  // namespace

std::span<const KitProgram> kit_programs() {
    static const std::vector<KitProgram> programs = make_programs();
    return programs;
}

ProgramCase good_run(const KitProgram& program, std::string name, RunOptions options) {
    return run_ending(program, std::move(name), std::move(options), {program.out, 0, program.after});
}

ProgramCase run_ending(const KitProgram& program, std::string name, RunOptions options, Outcome outcome) {
    return {.name = std::move(name),
            .args = program.args,
            .before = program.before,
            .out = std::move(outcome.out),
            .status = outcome.status,
            .after = std::move(outcome.after),
            .options = std::move(options)};
}

std::string replaced_file(const KitProgram& program) {
    for (const auto& [name, bytes] : program.before) {
        const auto after = program.after.find(name);
        if (after == program.after.end() || after->second != bytes) return name;
    }
    return "";
}

std::uint64_t largest_result(const KitProgram& program) {
    std::uint64_t largest = 0;
    for (const auto& [name, bytes] : program.after) {
        const auto before = program.before.find(name);
        if (before == program.before.end() || before->second != bytes) largest = std::max(largest, bytes.size());
    }
    return largest;
}

std::string fault_name(StdoutFault fault) {
    switch (fault) {
    case StdoutFault::none: return "none";
    case StdoutFault::full_device: return "full_device";
    case StdoutFault::broken_pipe: return "broken_pipe";
    case StdoutFault::closed: return "closed";
    }
    return "unknown";
}

Outcome when_report_lost(const KitProgram& program) {
    if (program.out.empty()) return {"", 0, program.after};
    return {"", program.report_lost_status, program.replaces() ? program.before : program.after};
}

}  // namespace kit::test

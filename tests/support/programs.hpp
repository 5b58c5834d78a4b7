#pragma once

#include "tests/support/case.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// What a run prints on standard output, ends with and leaves behind.
struct Outcome {
    std::string out = {};
    int status = 0;
    FileTree after = {};
};

// One of the kit's programs as the suites of its promises across programs see it: a good run of it, and what
// each of those suites needs to know of it. A program of the kit is one row of kit_programs().
struct KitProgram {
    std::string name;
    std::string help;  // what --help prints
    // A good run: the command line, the directory before it, what it prints (status 0) and the directory after.
    std::vector<std::string> args;
    FileTree before;
    std::string out;
    FileTree after;
    // The file of `before` it reads (the suites make it a directory, a named pipe, ...).
    std::string input;
    // The start of the name a replacement is written under before it takes its target's name; empty for a
    // program that replaces nothing of `before` (in place, or a container or archive it rebuilds), but writes new
    // files beside it or nothing.
    std::string temporary;
    // What a usage error (an option it does not take) prints, and its status.
    std::string usage;
    int usage_status;
    // The status of a run whose report is lost, which would have ended with 0.
    int report_lost_status;
    // The largest file it writes one byte short of fitting under a file-size limit; none for a program that writes
    // no file.
    std::optional<Outcome> write_fails;
    // `input` as a directory, and as a named pipe (left out of `after`: reading the tree would wait on it).
    Outcome input_is_directory;
    Outcome input_is_pipe;
    // The file it replaces (replaced_file()) held by another run of the kit; none for a program that replaces
    // nothing.
    std::optional<Outcome> replaced_held;

    // For a program that replaces two files in turn (kitrepack: the source, then the manifest that describes it), the
    // files after a kill between the two replacements; empty for the others.
    FileTree between_replacements = {};
    // What it makes is named after its input (kitunpack's FILE.d and the manifest that names FILE): a suite that
    // renames the input cannot follow it, and the program's own tests reach such files.
    bool names_results_after_input = false;

    [[nodiscard]] bool replaces() const { return !temporary.empty(); }
};

std::span<const KitProgram> kit_programs();
// The row of the program `name`, which is one of the kit's.
const KitProgram& kit_program(std::string_view name);

// The rows of the programs that replace files, for a suite of cases over them alone, and a row's name as its
// case's name.
std::vector<const KitProgram*> replacing_programs();
std::string program_name(const testing::TestParamInfo<const KitProgram*>& info);
void PrintTo(const KitProgram* program, std::ostream* stream);

// The good run as a case: `name` names it, `options` are the run's.
ProgramCase good_run(const KitProgram& program, std::string name, RunOptions options = {});
// The good run under other conditions, ending as `outcome` says.
ProgramCase run_ending(const KitProgram& program, std::string name, RunOptions options, Outcome outcome);

// The one file of `before` that a program that replaces files replaces.
std::string replaced_file(const KitProgram& program);

// The size of the largest file the good run writes, 0 when it writes none.
std::uint64_t largest_result(const KitProgram& program);

// A standard output on which every write fails, each kind of it: the suites of a failing console run over all.
inline constexpr StdoutFault console_faults[] = {StdoutFault::full_device, StdoutFault::broken_pipe,
                                                 StdoutFault::closed};
std::string fault_name(StdoutFault fault);

// The good run's end on a failing console: a report lost gives its status, and a program that replaces files
// then replaces none; one that writes new files writes them; one that prints nothing on success succeeds.
Outcome when_report_lost(const KitProgram& program);

}  // namespace kit::test

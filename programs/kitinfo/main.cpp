/*
 * Holds the help texts of kitinfo and hands them, with the command line and the command itself, to
 * run_program, whose result is the exit status.
 */
#include "kitinfo/kitinfo_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"[--json] FILE..."};
constexpr kit::HelpForm forms[] = {
    {"FILE...", "say what each FILE is, list what it holds and test every stream in it, writing nothing"},
    {"--json FILE...", "the same as one JSON array, an object for each file"}};
// These numbers repeat the status constants beside kitinfo_command, so a change of either must be
// made in both.
constexpr std::string_view notes[] = {
    "A FILE is a signed or size-prefixed stream, a container, a table archive, or unknown.",
    "Exit status: 0 every stream clean, 1 a stream truncated, broken or surplus, 2 a file unreadable,",
    "3 the report could not be written (this wins)."};

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, {"kitinfo", usage, forms, notes}, kit::kitinfo_command);
}

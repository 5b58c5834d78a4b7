/*
 * Passes the command line to the shared program runner, together with the usage, forms and notes
 * of its help and the command to run; the runner's result becomes the exit status.
 */
#include "kitunpack/kitunpack_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"[--into DIR] FILE..."};
constexpr kit::HelpForm forms[] = {
    {"FILE...", "take each FILE apart into the new folder FILE.d: its parts decoded, and a manifest"},
    {"--into DIR FILE", "take FILE apart into the new folder DIR"}};
constexpr std::string_view notes[] = {
    "A FILE is a container, a table archive or a stream, as kitinfo tells them; kitrepack puts the folder back."};

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, {"kitunpack", usage, forms, notes}, kit::kitunpack_command);
}

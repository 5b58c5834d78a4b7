/*
 * Holds the help texts of kitrepack and passes them with its command to run_program, whose result
 * is the exit status.
 */
#include "kitrepack/kitrepack_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"[--rebuild] [--dry-run] [--from FILE] [--to FILE] DIR..."};
// Each form pairs an argument pattern with its meaning; an option added to the command's own rules
// needs its line here and in usage as well.
constexpr kit::HelpForm forms[] = {
    {"DIR...", "put each folder made by kitunpack back into its file, DIR without .d (replaced)"},
    {"--from FILE DIR", "take the parts that did not change from FILE, a copy of that file"},
    {"--to FILE DIR", "write the result to the new file FILE; the source stays as it was"},
    {"--dry-run DIR...", "say what would change, writing nothing"},
    {"--rebuild DIR...", "rebuild even when nothing changed: it must give the file byte for byte"}};
constexpr std::string_view notes[] = {
    "A part whose file has its recorded checksum is taken as the file stores it; a changed one is compressed again."};

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, {"kitrepack", usage, forms, notes}, kit::kitrepack_command);
}

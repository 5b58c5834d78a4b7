/*
 * Runs mlcut_command through run_program, whose result becomes the exit status; the texts here
 * only describe its use.
 */
#include "mlcut/mlcut_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"ARCHIVE..."};
constexpr kit::HelpForm forms[] = {
    {"ARCHIVE...", "write each archive's members into the current directory (overwritten)"}};

int main(int argc, char** argv) { return kit::run_program(argc, argv, {"mlcut", usage, forms}, kit::mlcut_command); }

/*
 * Passes mljoin_command to run_program with the texts for its two uses, rebuilding archives in
 * place or making a new one.
 */
#include "mljoin/mljoin_command.hpp"
#include "util/program_entry.hpp"

// --new leads its line because the command's option rules mark it as one that must come first.
constexpr std::string_view usage[] = {"[--pad N] [--as-is MEMBER]... ARCHIVE...", "--new ARCHIVE [--pad N] FILE..."};
constexpr kit::HelpForm forms[] = {
    {"ARCHIVE...", "rebuild each table archive from its members' files here, the inverse of mlcut"},
    {"--new ARCHIVE FILE...", "make the new archive ARCHIVE of the files given"},
    {"--pad N ...", "follow every member with zero bytes up to a multiple of N"},
    {"--as-is MEMBER ...", "take a member that was a clean stream and is not one now as it is"}};

int main(int argc, char** argv) { return kit::run_program(argc, argv, {"mljoin", usage, forms}, kit::mljoin_command); }

/*
 * Hands the command line, kvcut's help text and its command to the shared runner, whose result is
 * the exit status.
 */
#include "kvcut/kvcut_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"[CONTAINER]"};
constexpr kit::HelpForm forms[] = {
    {"", "cut ALL_ZMD.DAT at every \"Lzs1\" into BGM00.ZMD, BGM01.ZMD, ... (overwritten)"},
    {"CONTAINER", "cut CONTAINER the same way"}};

int main(int argc, char** argv) { return kit::run_program(argc, argv, {"kvcut", usage, forms}, kit::kvcut_command); }

/*
 * Hands the command line to run_program together with kvjoin_command, which does the joining, and
 * returns its result as the exit status.
 */
#include "kvjoin/kvjoin_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"[--new] [--pieces N] [--as-is PIECE]... [NAME]"};
// The empty form is the call without a NAME, which falls back to ALL_ZMD.DAT.
constexpr kit::HelpForm forms[] = {
    {"", "join BGM00.ZMD, BGM01.ZMD, ... here into ALL_ZMD.DAT, the inverse of kvcut (replaced)"},
    {"NAME", "join them into the container NAME"},
    {"--new [NAME]", "make the new container NAME (ALL_ZMD.DAT) of them"},
    {"--pieces N", "join N pieces where the container held another number"},
    {"--as-is PIECE", "join a changed piece that is not a clean stream as it is"}};

int main(int argc, char** argv) { return kit::run_program(argc, argv, {"kvjoin", usage, forms}, kit::kvjoin_command); }

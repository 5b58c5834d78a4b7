/*
 * Passes the command line to run_endelta and its result through finish_console.
 */
#include "endelta/endelta_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

int main(int argc, char** argv) { return kit::finish_console(kit::run_endelta(kit::command_line(argc, argv))); }

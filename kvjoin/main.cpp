/*
 * Passes the command line to run_kvjoin, whose result finish_console turns into the exit code.
 */
#include "kvjoin/kvjoin_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

int main(int argc, char** argv) { return kit::finish_console(kit::run_kvjoin(kit::command_line(argc, argv))); }

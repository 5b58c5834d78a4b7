/*
 * Hands the expanded arguments to the command and its status to finish_console.
 */
#include "kitinfo/kitinfo_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"
#include "util/program_start.hpp"

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_kitinfo(kit::expand_wildcards(kit::start_program(argc, argv))));
}

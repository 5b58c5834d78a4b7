/*
 * Runs the cutter and passes its status through finish_console.
 */
#include "kvcut/kvcut_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_kvcut(kit::expand_wildcards(kit::command_line(argc, argv))));
}

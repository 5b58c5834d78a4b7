#include "kitinfo/kitinfo_command.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"

int main(int argc, char** argv) {
    return kit::finish_console(kit::run_kitinfo(kit::expand_wildcards(kit::command_line(argc, argv))));
}

#include "kitrepack/kitrepack_command.hpp"
#include "util/console.hpp"
#include "util/program_start.hpp"

int main(int argc, char** argv) { return kit::finish_console(kit::run_kitrepack(kit::start_program(argc, argv))); }

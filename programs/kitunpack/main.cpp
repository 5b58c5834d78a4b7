#include "kitunpack/kitunpack_command.hpp"
#include "util/console.hpp"
#include "util/program_start.hpp"

int main(int argc, char** argv) { return kit::finish_console(kit::run_kitunpack(kit::start_program(argc, argv))); }

#include "kitinfo/kitinfo_command.hpp"
#include "util/console.hpp"
#include "util/program_start.hpp"

int main(int argc, char** argv) {
    const int status = kit::run_kitinfo(kit::start_program(argc, argv));
    return kit::close_console() ? status : kit::report_lost_status;
}

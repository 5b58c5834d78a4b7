#include "util/program_start.hpp"

#include "util/arguments.hpp"
#include "util/console.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kit {
namespace {

struct StandardDescriptor {
    int number;
    int flags;
};

// Standard output is opened for reading only: writing to it then fails as on a full disk. In ascending order,
// so that the lowest free number, which open takes, is the one being filled.
constexpr StandardDescriptor standard_descriptors[] = {
    {STDIN_FILENO, O_RDONLY},
    {STDOUT_FILENO, O_RDONLY},
    {STDERR_FILENO, O_WRONLY},
};

void open_closed_standard_descriptors() {
    for (const StandardDescriptor& descriptor : standard_descriptors) {
        if (::fcntl(descriptor.number, F_GETFD) != -1 || errno != EBADF) continue;
        // Left closed, the number would go to a file of the run: without /dev/null nothing is safe to start.
        if (::open("/dev/null", descriptor.flags) != descriptor.number) std::_Exit(console_failed_status);
    }
}

}  // namespace

std::vector<std::string> start_program(int argc, char** argv) {
    open_closed_standard_descriptors();
    return command_line(argc, argv);
}

}  // namespace kit

#include "util/console_system.hpp"

#include <csignal>

namespace kit {

std::FILE* standard_output() {
    // A reader that has gone (a pipe closed early) must fail the writes as a full disk does, not end the program
    // halfway through its files: the run goes on and finish_console tells of the lost report by the status.
    static std::FILE* const out = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return stdout;
    }();
    return out;
}

// A terminal's window belongs to the shell, which stays.
void keep_window_open() {}

}  // namespace kit

#include "util/console_system.hpp"

#include <csignal>

namespace kit {
namespace {

// Every program prints through this file, so this runs before any of their work. A file-size limit must fail
// a write as a full disk does, to be reported, not end the program halfway with its report unwritten.
[[maybe_unused]] const bool file_size_limit_reported = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

}  // namespace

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

#include "util/console_system.hpp"

namespace kit {

std::FILE* standard_output() { return stdout; }

// A terminal's window belongs to the shell, which stays.
void keep_window_open() {}

}  // namespace kit

// A console that fails part way through a run: a report that went out before a chosen call, and one that cannot
// after it, as when the disk the report is redirected to fills up meanwhile.
// Set by the environment:
//   KIT_CONSOLE_FULL_CALL  rename
//   KIT_CONSOLE_FULL_FILE  the start of the name renamed from (its last path part): once the first such call has
//                          run, standard output is a full device, on which every write fails with ENOSPC
#include "tests/reliability/fault_shim/shim.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace shim {

void console_full_after(std::string_view call, std::string_view name) {
    if (!chosen("KIT_CONSOLE_FULL_CALL", "KIT_CONSOLE_FULL_FILE", call, name)) return;
    // Once only: the program's own output is the one to fail, not a later call's.
    static bool filled = false;
    if (filled) return;
    filled = true;
    const int full = real<int(const char*, int, ...)>("open")("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) return;
    (void)::dup2(full, STDOUT_FILENO);
    real<int(int)>("close")(full);
}

}  // namespace shim

// A signal or a kill at a chosen point, and threads that cannot be started.
// Set by the environment:
//   KIT_SIGNAL_CALL   open, rename, write or flock
//   KIT_SIGNAL_FILE   the start of the file's name (its last path part); for
//                     rename the name renamed from
//   KIT_SIGNAL_ACTION sigterm_after (the call runs, then raises SIGTERM),
//                     sigkill (the call raises SIGKILL instead) or
//                     sigkill_after (the call runs, then raises SIGKILL);
//                     for flock only sigterm: a wait for a lock raises
//                     SIGTERM instead, and a run that outlives it logs
//                     "flock outlived SIGTERM" to KIT_FAULT_LOG and the wait
//                     fails (ENOLCK)
//   KIT_SIGNAL_BYTES  for write: the signal of sigkill_after or
//                     sigterm_after comes once this many bytes have reached
//                     the files of that name, the write that reaches it cut
//                     short there (default 0: before the first write)
//   KIT_NO_THREADS    when set, pthread_create fails with EAGAIN
//
// The other ending signals, for the programs that clean up on each of them:
//   KIT_SIGNAL_ACTION sigint_after or sighup_after, for open, rename and
//                     write as sigterm_after is: the call runs, then raises
//                     SIGINT or SIGHUP
//
// For runs that work on several files at once:
//   KIT_SIGNAL_CALL   also fsync (the sync of a file's content; sigkill and
//                     sigkill_after only, as it may run on any thread)
//   KIT_SIGNAL_AFTER  for rename and fsync: how many of the chosen
//                     calls go through untouched first, counted over every
//                     thread (unset: every chosen call is signalled)
//
// For an input closed after its replacement, on a thread of its own:
//   KIT_SIGNAL_CALL   also close (sigkill only: the call raises SIGKILL
//                     instead, the file still open); KIT_SIGNAL_AFTER counts
//                     the chosen closes as it counts renames
#include "tests/reliability/fault_shim/shim.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/file.h>

namespace shim {
namespace {

bool chosen_for_signal(std::string_view call, std::string_view name) {
    return chosen("KIT_SIGNAL_CALL", "KIT_SIGNAL_FILE", call, name);
}

// ---- The other ending signals.

void raise_other_ending_signal(std::string_view action) {
    if (action == "sigint_after") std::raise(SIGINT);
    if (action == "sighup_after") std::raise(SIGHUP);
}

// ---- Several files in one run: the one chosen call of many that KIT_SIGNAL_AFTER picks.

// Whether the chosen call that this thread is in is the one to signal; each is counted once, as it starts.
bool picked(When when) {
    const std::string after = std::string(setting("KIT_SIGNAL_AFTER"));
    if (after.empty()) return true;
    static std::atomic<long> started = 0;
    thread_local bool this_one = false;
    if (when == When::instead) this_one = started++ == std::atol(after.c_str());
    return this_one;
}

}  // namespace

void chosen_signal(std::string_view call, std::string_view name, When when) {
    if (!chosen_for_signal(call, name) || !picked(when)) return;
    const std::string_view action = setting("KIT_SIGNAL_ACTION");
    if (when == When::instead && action == "sigkill") std::raise(SIGKILL);
    if (when == When::after && action == "sigkill_after") std::raise(SIGKILL);
    if (when == When::after && action == "sigterm_after") std::raise(SIGTERM);
    if (when == When::after) raise_other_ending_signal(action);
}

ssize_t signalled_write(int fd, const void* buffer, std::size_t size) {
    const std::string_view name = name_of(fd);
    if (!chosen_for_signal("write", name)) return -2;
    // One thread at a time writes a file of the kit's.
    static std::size_t written = 0;
    const auto limit = static_cast<std::size_t>(std::atoll(std::string(setting("KIT_SIGNAL_BYTES")).c_str()));
    if (written >= limit) chosen_signal("write", name, When::after);
    const auto real_write = real<ssize_t(int, const void*, std::size_t)>("write");
    const ssize_t put = real_write(fd, buffer, std::min(size, limit - std::min(limit, written)));
    if (put > 0) written += static_cast<std::size_t>(put);
    if (written >= limit) chosen_signal("write", name, When::after);
    return put;
}

bool signalled_lock_wait(int fd, int operation) {
    if ((operation & LOCK_NB) != 0 || !chosen_for_signal("flock", name_of(fd)) ||
        setting("KIT_SIGNAL_ACTION") != "sigterm") {
        return false;
    }
    std::raise(SIGTERM);
    // Still here: the signal waits, and would wait for as long as the lock is held.
    log_call("flock outlived SIGTERM\n");
    errno = ENOLCK;
    return true;
}

bool without_threads() { return std::getenv("KIT_NO_THREADS") != nullptr; }

}  // namespace shim

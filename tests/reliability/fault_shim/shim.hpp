// What the parts of the fault shim share. The shim is preloaded into a program under test (see calls.cpp for the
// calls it takes over); each part answers one kind of setting of the environment:
//   faults.cpp   KIT_FAULT_*: a chosen call fails, ends the read early, comes back corrupted or raises SIGTERM;
//                the log of the calls whose order keeps a result durable
//   naming.cpp   KIT_FAULT_* for a new result: kills after N bytes and around its naming, names planted meanwhile,
//                file systems without the no-replace rename or hard links
//   changes.cpp  KIT_CHANGE_*: a file changed under the run just before a chosen call; KIT_NO_LOCKS
//   signals.cpp  KIT_SIGNAL_*: a signal (SIGTERM, SIGINT, SIGHUP) or a kill at a chosen point; KIT_NO_THREADS
//   console.cpp  KIT_CONSOLE_FULL_*: standard output full from a chosen call on
#pragma once

#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <string_view>
#include <sys/types.h>

namespace shim {

// ---- Common to every part.

// The last part of a path, which the settings name files by.
std::string_view last_part(const char* path);
// The name each descriptor was opened by, as its last part.
void remember(int fd, const char* path);
const char* name_of(int fd);
// An environment setting, empty when unset.
std::string_view setting(const char* variable);
// Whether the settings `call_variable` and `file_variable` choose `call` on the file `name`.
bool chosen(const char* call_variable, const char* file_variable, std::string_view call, std::string_view name);
// A line for KIT_FAULT_LOG, when it is set.
void log_call(const char* line);
int failed(int error);

template <typename Function>
Function* real(const char* symbol) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, symbol));
}

// ---- faults.cpp

enum class Action { none, fail, eof, sigterm, cross_device };
// What `call` on the file `name` is to do; every call that matches KIT_FAULT_CALL and KIT_FAULT_FILE is counted.
Action fault(std::string_view call, std::string_view name);
// Does what `action` asks of a call that has no early end: fails it with `error`, or raises SIGTERM. -1 when the
// call is to fail, 0 when it is to go on.
int act_on(Action action, int error);
// A read of either kind of the file `fd`, run by `read` unless it is to fail or end early. A program that checks
// what it wrote by reading it back must catch a bad disk's bytes: KIT_FAULT_ACTION=corrupt lets the chosen read go
// through with its first byte flipped.
template <typename Read>
ssize_t faulted_read(int fd, void* buffer, Read read) {
    const Action action = fault("read", name_of(fd));
    if (action != Action::none && setting("KIT_FAULT_ACTION") == "corrupt") {
        const ssize_t got = read();
        if (got > 0) *static_cast<unsigned char*>(buffer) ^= 0xFF;
        return got;
    }
    if (action == Action::eof) return 0;
    if (act_on(action, EIO) != 0) return -1;
    return read();
}

// ---- naming.cpp

// A write of `size` bytes to the file `fd` that KIT_FAULT_CALL=write chose, or -2 when it chose none.
ssize_t named_result_write(int fd, const void* buffer, std::size_t size);

// ---- changes.cpp

// Makes the change the KIT_CHANGE_ settings ask for, once, if `call` on the file `name` is the one chosen.
void change_before(std::string_view call, std::string_view name);
bool without_locks();

// ---- signals.cpp

enum class When { instead, after };
// Raises what KIT_SIGNAL_ACTION gives for `call` on the file `name` at the moment `when`, if anything.
void chosen_signal(std::string_view call, std::string_view name, When when);
// A write to the file `fd` that KIT_SIGNAL_CALL=write chose, or -2 when it chose none.
ssize_t signalled_write(int fd, const void* buffer, std::size_t size);
// A wait for a lock that KIT_SIGNAL_CALL=flock chose: raises SIGTERM, and fails it when the run outlives that.
// False when it chose none.
bool signalled_lock_wait(int fd, int operation);
bool without_threads();

// ---- console.cpp

// Makes standard output a full device once `call` on the file `name` has run, if KIT_CONSOLE_FULL_* chose it.
void console_full_after(std::string_view call, std::string_view name);

}  // namespace shim

// The calls of the C library that the shim takes over, one definition each: every part of the shim (shim.hpp) has
// its say in the calls it knows, and what none of them takes goes to the real call.
#include "tests/reliability/fault_shim/shim.hpp"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using namespace shim;

namespace {

// The mode is read only when the flags promise one, as reading an argument that was not passed is
// undefined. O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared; a plain
// directory open yields 0.
mode_t mode_argument(int flags, std::va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int))
                                                                       : 0;
}

// The change comes before the real open, so that the open already meets the changed file. Both the
// change and the signal go by the path, so the signal can come even when the open failed.
int opened(const char* symbol, const char* path, int flags, mode_t mode) {
    change_before("open", last_part(path));
    int fd = real<int(const char*, int, ...)>(symbol)(path, flags, mode);
    remember(fd, path);
    chosen_signal("open", last_part(path), When::after);
    return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened("open64", path, flags, mode);
}

ssize_t write(int fd, const void* buffer, std::size_t size) {
    // A part answers -2 for a write it leaves alone; -1 is a failure of its own and goes back to
    // the caller with errno.
    if (const ssize_t put = signalled_write(fd, buffer, size); put != -2) return put;
    if (const ssize_t put = named_result_write(fd, buffer, size); put != -2) return put;
    return real<ssize_t(int, const void*, std::size_t)>("write")(fd, buffer, size);
}

int close(int fd) {
    const Action action = fault("close", name_of(fd));
    chosen_signal("close", name_of(fd), When::instead);
    // The descriptor is really closed even when the caller is then told EIO.
    int result = real<int(int)>("close")(fd);
    if (action == Action::sigterm) std::raise(SIGTERM);
    return action == Action::fail ? failed(EIO) : result;
}

ssize_t read(int fd, void* buffer, std::size_t size) {
    // Both kinds of read go by "read" here, so KIT_CHANGE_AFTER counts them together.
    change_before("read", name_of(fd));
    return faulted_read(fd, buffer, [&] { return real<ssize_t(int, void*, std::size_t)>("read")(fd, buffer, size); });
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
    change_before("read", name_of(fd));
    return faulted_read(fd, buffer, [&] {
        return real<ssize_t(int, void*, std::size_t, off_t)>("pread")(fd, buffer, size, offset);
    });
}

// Handing over to pread gets each call matched and counted once.
ssize_t pread64(int fd, void* buffer, std::size_t size, off_t offset) { return pread(fd, buffer, size, offset); }

int fsync(int fd) {
    // Room enough: 6 characters of "fsync ", at most 255 of name, the newline and the terminator
    // make 263.
    char line[300];
    std::snprintf(line, sizeof line, "fsync %s\n", name_of(fd));
    // Logged before anything can fail or kill the call, so a line tells of an attempt, not of a
    // success.
    log_call(line);
    change_before("fsync", name_of(fd));
    // After a SIGTERM that the program survives, act_on gives 0 and the real sync still runs.
    if (act_on(fault("fsync", name_of(fd)), EIO) != 0) return -1;
    chosen_signal("fsync", name_of(fd), When::instead);
    const int result = real<int(int)>("fsync")(fd);
    chosen_signal("fsync", name_of(fd), When::after);
    return result;
}

int rename(const char* from, const char* to) {
    // The longest line takes 7 + 255 + 1 + 255 + 1 characters and the terminator, 520 in all.
    char line[600];
    std::snprintf(line, sizeof line, "rename %.255s %.255s\n", std::string(last_part(from)).c_str(),
                  std::string(last_part(to)).c_str());
    log_call(line);
    change_before("rename", last_part(from));
    // EIO is for a plain fail; cross_device sets EXDEV whatever is passed here.
    if (act_on(fault("rename", last_part(from)), EIO) != 0) return -1;
    chosen_signal("rename", last_part(from), When::instead);
    const int result = real<int(const char*, const char*)>("rename")(from, to);
    chosen_signal("rename", last_part(from), When::after);
    console_full_after("rename", last_part(from));
    return result;
}

int flock(int fd, int operation) {
    // Comes first, so that attempts with LOCK_NB fail too.
    if (without_locks()) return failed(ENOLCK);
    if (signalled_lock_wait(fd, operation)) return -1;
    return real<int(int, int)>("flock")(fd, operation);
}

int fchown(int fd, uid_t owner, gid_t group) {
    // Only fail has an effect here; with another action the call is counted and goes through.
    if (fault("fchown", name_of(fd)) == Action::fail) return failed(EPERM);
    return real<int(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    // Threads report an error by the returned number, not by -1 and errno.
    if (without_threads()) return EAGAIN;
    return real<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create")(thread, attributes,
                                                                                                  start, argument);
}

}  // extern "C"

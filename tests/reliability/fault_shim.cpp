// Preloaded into a program under test, it makes one of its calls on one file
// fail (or end the run, or see an early end of file) and logs the calls whose
// order keeps a result durable. Set by the environment:
//   KIT_FAULT_CALL    close, read (pread too), fsync, rename or fchown
//   KIT_FAULT_FILE    the start of the file's name (its last path part); for
//                     rename the name renamed from
//   KIT_FAULT_ACTION  fail (the default: EIO, EPERM for fchown), eof (read
//                     returns 0) or sigterm (the call raises SIGTERM instead)
//   KIT_FAULT_AFTER   how many matching calls go through first (default 0)
//   KIT_FAULT_LOG     a file that gets a line for each fsync and rename
// A signal or a kill at a chosen point, and threads that cannot be started,
// set apart from the faults above:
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
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name each descriptor was opened by.
std::array<std::array<char, 256>, 1024> names;

std::string_view last_part(const char* path) {
    std::string_view name(path);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.empty() ? "/" : name;
}

void remember(int fd, const char* path) {
    const auto slot = static_cast<std::size_t>(fd);
    if (fd < 0 || slot >= names.size()) return;
    std::string_view name = last_part(path);
    const std::size_t length = std::min(name.size(), names[0].size() - 1);
    std::memcpy(names[slot].data(), name.data(), length);
    names[slot][length] = '\0';
}

const char* name_of(int fd) {
    const auto slot = static_cast<std::size_t>(fd);
    return fd >= 0 && slot < names.size() ? names[slot].data() : "";
}

std::string_view setting(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

template <typename Function>
Function* real(const char* symbol) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, symbol));
}

enum class Action { none, fail, eof, sigterm };

// What the call `call` on the file `name` is to do.
Action fault(std::string_view call, std::string_view name) {
    if (setting("KIT_FAULT_CALL") != call) return Action::none;
    const std::string_view prefix = setting("KIT_FAULT_FILE");
    if (prefix.empty() || !name.starts_with(prefix)) return Action::none;
    // Parts of one file may be read by several threads at once.
    static std::atomic<int> passed = 0;
    if (passed++ < std::atoi(std::string(setting("KIT_FAULT_AFTER")).c_str())) return Action::none;
    const std::string_view action = setting("KIT_FAULT_ACTION");
    if (action == "eof") return Action::eof;
    if (action == "sigterm") return Action::sigterm;
    return Action::fail;
}

void log_call(const char* line) {
    const char* path = std::getenv("KIT_FAULT_LOG");
    if (!path) return;
    int fd = real<int(const char*, int, ...)>("open")(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, line, std::strlen(line));
    real<int(int)>("close")(fd);
}

int failed(int error) {
    errno = error;
    return -1;
}

mode_t mode_argument(int flags, std::va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int))
                                                                       : 0;
}

// A read of either kind, unless it is to fail.
template <typename Read>
ssize_t faulted_read(int fd, Read read) {
    switch (fault("read", name_of(fd))) {
    case Action::none: break;
    case Action::fail: return failed(EIO);
    case Action::eof: return 0;
    case Action::sigterm: std::raise(SIGTERM); break;
    }
    return read();
}

// A signal or a kill at a chosen point.
enum class When { instead, after };

// Whether KIT_SIGNAL_CALL and KIT_SIGNAL_FILE choose `call` on the file `name`.
bool chosen_for_signal(std::string_view call, std::string_view name) {
    const std::string_view prefix = setting("KIT_SIGNAL_FILE");
    return setting("KIT_SIGNAL_CALL") == call && !prefix.empty() && name.starts_with(prefix);
}

// Raises what KIT_SIGNAL_ACTION gives for `call` on the file `name` at the moment `when`, if anything.
void chosen_signal(std::string_view call, std::string_view name, When when) {
    if (!chosen_for_signal(call, name)) return;
    const std::string_view action = setting("KIT_SIGNAL_ACTION");
    if (when == When::instead && action == "sigkill") std::raise(SIGKILL);
    if (when == When::after && action == "sigkill_after") std::raise(SIGKILL);
    if (when == When::after && action == "sigterm_after") std::raise(SIGTERM);
}

// Runs `call` with the signal chosen for it, if any, before or after it.
template <typename Call>
auto with_chosen_signal(std::string_view call, std::string_view name, Call run) {
    chosen_signal(call, name, When::instead);
    auto result = run();
    chosen_signal(call, name, When::after);
    return result;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    int fd = real<int(const char*, int, ...)>("open")(path, flags, mode);
    remember(fd, path);
    chosen_signal("open", last_part(path), When::after);
    return fd;
}

int open64(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    int fd = real<int(const char*, int, ...)>("open64")(path, flags, mode);
    remember(fd, path);
    chosen_signal("open", last_part(path), When::after);
    return fd;
}

ssize_t write(int fd, const void* buffer, std::size_t size) {
    const auto real_write = real<ssize_t(int, const void*, std::size_t)>("write");
    const std::string_view name = name_of(fd);
    if (!chosen_for_signal("write", name)) return real_write(fd, buffer, size);
    // One thread at a time writes a file of the kit's.
    static std::size_t written = 0;
    const auto limit = static_cast<std::size_t>(std::atoll(std::string(setting("KIT_SIGNAL_BYTES")).c_str()));
    if (written >= limit) chosen_signal("write", name, When::after);
    const ssize_t put = real_write(fd, buffer, std::min(size, limit - std::min(limit, written)));
    if (put > 0) written += static_cast<std::size_t>(put);
    if (written >= limit) chosen_signal("write", name, When::after);
    return put;
}

int flock(int fd, int operation) {
    if ((operation & LOCK_NB) == 0 && chosen_for_signal("flock", name_of(fd)) &&
        setting("KIT_SIGNAL_ACTION") == "sigterm") {
        std::raise(SIGTERM);
        // Still here: the signal waits, and would wait for as long as the lock is held.
        log_call("flock outlived SIGTERM\n");
        return failed(ENOLCK);
    }
    return real<int(int, int)>("flock")(fd, operation);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    if (std::getenv("KIT_NO_THREADS")) return EAGAIN;
    return real<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create")(thread, attributes,
                                                                                                  start, argument);
}

int close(int fd) {
    const Action action = fault("close", name_of(fd));
    int result = real<int(int)>("close")(fd);
    if (action == Action::sigterm) std::raise(SIGTERM);
    return action == Action::fail ? failed(EIO) : result;
}

ssize_t read(int fd, void* buffer, std::size_t size) {
    return faulted_read(fd, [&] { return real<ssize_t(int, void*, std::size_t)>("read")(fd, buffer, size); });
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
    return faulted_read(fd, [&] {
        return real<ssize_t(int, void*, std::size_t, off_t)>("pread")(fd, buffer, size, offset);
    });
}

ssize_t pread64(int fd, void* buffer, std::size_t size, off_t offset) { return pread(fd, buffer, size, offset); }

int fsync(int fd) {
    char line[300];
    std::snprintf(line, sizeof line, "fsync %s\n", name_of(fd));
    log_call(line);
    switch (fault("fsync", name_of(fd))) {
    case Action::none: break;
    case Action::fail: return failed(EIO);
    case Action::eof: break;
    case Action::sigterm: std::raise(SIGTERM); break;
    }
    return real<int(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) {
    char line[600];
    std::snprintf(line, sizeof line, "rename %.255s %.255s\n", std::string(last_part(from)).c_str(),
                  std::string(last_part(to)).c_str());
    log_call(line);
    switch (fault("rename", last_part(from))) {
    case Action::none: break;
    case Action::fail: return failed(EIO);
    case Action::eof: break;
    case Action::sigterm: std::raise(SIGTERM); break;
    }
    return with_chosen_signal("rename", last_part(from),
                              [&] { return real<int(const char*, const char*)>("rename")(from, to); });
}

int fchown(int fd, uid_t owner, gid_t group) {
    if (fault("fchown", name_of(fd)) == Action::fail) return failed(EPERM);
    return real<int(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

}  // extern "C"

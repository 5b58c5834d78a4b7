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
//
// The new-target path, in a block of its own at the end:
//   KIT_FAULT_CALL    also write, renameat2 or link (for these two, the file is
//                     the name moved or linked from)
//   KIT_FAULT_ACTION  also sigkill (the call raises SIGKILL instead),
//                     sigkill_after (the call is made, then raises SIGKILL),
//                     plant_file (a file "planted" is made at the call's new
//                     name first, as another program would make one meanwhile)
//                     or plant_link (a symbolic link to nothing is made there)
//   KIT_FAULT_BYTES   for write: the call acts at the write that takes the
//                     file's bytes past this many, once those up to it are
//                     written (a kill after N bytes of a result)
//   KIT_FAULT_RENAMEAT2  EINVAL, ENOSYS or EOPNOTSUPP: every renameat2 fails
//                     so, as on a file system without it
//   KIT_FAULT_LINK    EPERM, EOPNOTSUPP or ENOSYS: every link fails so, as on
//                     a file system without hard links
//   KIT_FAULT_LOG     also gets a line for each renameat2, link and unlink
//
// Corrupted reads, a block of their own below:
//   KIT_FAULT_ACTION  corrupt, with KIT_FAULT_CALL read: the matching read
//                     goes through and its first byte comes back flipped, as
//                     from a bad disk (KIT_FAULT_FILE and KIT_FAULT_AFTER
//                     choose the read as for the other actions)
//
// Apart from these, it changes a file under the run once, just before a chosen
// call goes through, as another program would:
//   KIT_CHANGE_CALL    open, read (pread too), fsync or rename
//   KIT_CHANGE_FILE    the start of that call's file's name (its last path
//                      part); for rename the name renamed from
//   KIT_CHANGE_AFTER   how many matching calls go through first (default 0)
//   KIT_CHANGE_ACTION  append: "+more" is appended to KIT_CHANGE_TARGET;
//                      rewrite: its first byte becomes '#' in place, and its
//                      modification time a fixed one long past, so that the
//                      change shows whatever the clock's steps;
//                      swap: KIT_CHANGE_SOURCE is renamed to KIT_CHANGE_TARGET;
//                      pause: KIT_CHANGE_TARGET is created and the call waits
//                      until it is removed again, so that a test acts while
//                      the run stands still at that call
//   KIT_CHANGE_TARGET  the file changed, KIT_CHANGE_SOURCE the one renamed
//                      in; paths from the run's directory
//   KIT_NO_LOCKS       when set, every flock fails with ENOLCK, as on a file
//                      system that keeps no locks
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
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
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

// ---- Corrupted reads: a program that checks what it wrote by reading it back must catch a bad disk's bytes.

bool corrupting() { return setting("KIT_FAULT_ACTION") == "corrupt"; }

template <typename Read>
ssize_t corrupted_read(void* buffer, Read read) {
    const ssize_t got = read();
    if (got > 0) *static_cast<unsigned char*>(buffer) ^= 0xFF;
    return got;
}

// ---- End of corrupted reads.

// A read of either kind, unless it is to fail.
template <typename Read>
ssize_t faulted_read(int fd, void* buffer, Read read) {
    const Action action = fault("read", name_of(fd));
    if (action != Action::none && corrupting()) return corrupted_read(buffer, read);
    switch (action) {
    case Action::none: break;
    case Action::fail: return failed(EIO);
    case Action::eof: return 0;
    case Action::sigterm: std::raise(SIGTERM); break;
    }
    return read();
}

// ---- Changes made to a file under the run (the KIT_CHANGE_ settings) ----

void append_more(const char* target) {
    int fd = real<int(const char*, int, ...)>("open")(target, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (fd < 0) return;
    (void)!real<ssize_t(int, const void*, std::size_t)>("write")(fd, "+more", 5);
    real<int(int)>("close")(fd);
}

void rewrite_first_byte(const char* target) {
    int fd = real<int(const char*, int, ...)>("open")(target, O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) return;
    (void)!real<ssize_t(int, const void*, std::size_t, off_t)>("pwrite")(fd, "#", 1, 0);
    const struct timespec long_past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    (void)::futimens(fd, long_past);
    real<int(int)>("close")(fd);
}

void pause_until_removed(const char* marker) {
    int fd = real<int(const char*, int, ...)>("open")(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) real<int(int)>("close")(fd);
    struct stat info {};
    const struct timespec moment = {0, 1'000'000};
    while (::stat(marker, &info) == 0) ::nanosleep(&moment, nullptr);
}

// Makes the change of the KIT_CHANGE_ settings, once, if `call` on the file `name` is the one chosen.
void change_before(std::string_view call, std::string_view name) {
    if (setting("KIT_CHANGE_CALL") != call) return;
    const std::string_view prefix = setting("KIT_CHANGE_FILE");
    if (prefix.empty() || !name.starts_with(prefix)) return;
    static std::atomic<int> passed = 0;
    if (passed++ != std::atoi(std::string(setting("KIT_CHANGE_AFTER")).c_str())) return;
    const std::string target(setting("KIT_CHANGE_TARGET"));
    const std::string_view action = setting("KIT_CHANGE_ACTION");
    if (action == "append") append_more(target.c_str());
    if (action == "rewrite") rewrite_first_byte(target.c_str());
    if (action == "swap") {
        const std::string source(setting("KIT_CHANGE_SOURCE"));
        real<int(const char*, const char*)>("rename")(source.c_str(), target.c_str());
    }
    if (action == "pause") pause_until_removed(target.c_str());
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    change_before("open", last_part(path));
    int fd = real<int(const char*, int, ...)>("open")(path, flags, mode);
    remember(fd, path);
    return fd;
}

int open64(const char* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    change_before("open", last_part(path));
    int fd = real<int(const char*, int, ...)>("open64")(path, flags, mode);
    remember(fd, path);
    return fd;
}

int close(int fd) {
    const Action action = fault("close", name_of(fd));
    int result = real<int(int)>("close")(fd);
    if (action == Action::sigterm) std::raise(SIGTERM);
    return action == Action::fail ? failed(EIO) : result;
}

ssize_t read(int fd, void* buffer, std::size_t size) {
    change_before("read", name_of(fd));
    return faulted_read(fd, buffer, [&] { return real<ssize_t(int, void*, std::size_t)>("read")(fd, buffer, size); });
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
    change_before("read", name_of(fd));
    return faulted_read(fd, buffer, [&] {
        return real<ssize_t(int, void*, std::size_t, off_t)>("pread")(fd, buffer, size, offset);
    });
}

ssize_t pread64(int fd, void* buffer, std::size_t size, off_t offset) { return pread(fd, buffer, size, offset); }

int fsync(int fd) {
    char line[300];
    std::snprintf(line, sizeof line, "fsync %s\n", name_of(fd));
    log_call(line);
    change_before("fsync", name_of(fd));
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
    change_before("rename", last_part(from));
    switch (fault("rename", last_part(from))) {
    case Action::none: break;
    case Action::fail: return failed(EIO);
    case Action::eof: break;
    case Action::sigterm: std::raise(SIGTERM); break;
    }
    return real<int(const char*, const char*)>("rename")(from, to);
}

int flock(int fd, int operation) {
    if (std::getenv("KIT_NO_LOCKS")) return failed(ENOLCK);
    return real<int(int, int)>("flock")(fd, operation);
}

int fchown(int fd, uid_t owner, gid_t group) {
    if (fault("fchown", name_of(fd)) == Action::fail) return failed(EPERM);
    return real<int(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

}  // extern "C"

// ---- The new-target path: kills at chosen points of a result's writing and naming, names that appear meanwhile,
// and file systems without the no-replace rename or without hard links.
namespace {

enum class NameAction { none, fail, sigkill, sigkill_after, plant_file, plant_link };

// What the call `call` on the file `name` is to do, matched and counted as the calls above are.
NameAction name_fault(std::string_view call, std::string_view name) {
    if (fault(call, name) == Action::none) return NameAction::none;
    const std::string_view action = setting("KIT_FAULT_ACTION");
    if (action == "sigkill") return NameAction::sigkill;
    if (action == "sigkill_after") return NameAction::sigkill_after;
    if (action == "plant_file") return NameAction::plant_file;
    if (action == "plant_link") return NameAction::plant_link;
    return NameAction::fail;
}

// The errno a setting names, 0 for none.
int errno_setting(const char* variable) {
    const std::string_view name = setting(variable);
    if (name == "EINVAL") return EINVAL;
    if (name == "ENOSYS") return ENOSYS;
    if (name == "EOPNOTSUPP") return EOPNOTSUPP;
    if (name == "EPERM") return EPERM;
    return 0;
}

void log_names(const char* call, const char* from, const char* to) {
    char line[600];
    if (to) {
        std::snprintf(line, sizeof line, "%s %.255s %.255s\n", call, std::string(last_part(from)).c_str(),
                      std::string(last_part(to)).c_str());
    } else {
        std::snprintf(line, sizeof line, "%s %.255s\n", call, std::string(last_part(from)).c_str());
    }
    log_call(line);
}

// What a name-giving call does before it is made; false when it is to fail instead.
bool before_naming(NameAction action, const char* to) {
    switch (action) {
    case NameAction::none:
    case NameAction::sigkill_after: return true;
    case NameAction::fail: return false;
    case NameAction::sigkill: std::raise(SIGKILL); return false;
    case NameAction::plant_file: {
        const int fd = real<int(const char*, int, ...)>("open")(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!real<ssize_t(int, const void*, std::size_t)>("write")(fd, "planted", 7);
            real<int(int)>("close")(fd);
        }
        return true;
    }
    case NameAction::plant_link: (void)!::symlink("planted-nowhere", to); return true;
    }
    return true;
}

int after_naming(NameAction action, int result) {
    if (action == NameAction::sigkill_after) std::raise(SIGKILL);
    return result;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, std::size_t size) {
    const auto real_write = real<ssize_t(int, const void*, std::size_t)>("write");
    const std::string_view prefix = setting("KIT_FAULT_FILE");
    if (setting("KIT_FAULT_CALL") != "write" || prefix.empty() || !std::string_view(name_of(fd)).starts_with(prefix)) {
        return real_write(fd, buffer, size);
    }
    static std::atomic<unsigned long long> written = 0;
    const unsigned long long limit = std::strtoull(std::string(setting("KIT_FAULT_BYTES")).c_str(), nullptr, 10);
    const unsigned long long before = written.load();
    if (before + size <= limit) {
        const ssize_t put = real_write(fd, buffer, size);
        if (put > 0) written += static_cast<unsigned long long>(put);
        return put;
    }
    const NameAction action = name_fault("write", name_of(fd));
    if (action == NameAction::none) return real_write(fd, buffer, size);
    if (action == NameAction::fail) return failed(EIO);
    // The bytes up to the limit reach the file, so that it holds exactly that much of the result.
    const std::size_t part = static_cast<std::size_t>(limit > before ? limit - before : 0);
    const ssize_t put = part > 0 ? real_write(fd, buffer, part) : 0;
    std::raise(SIGKILL);
    return put;
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags) {
    log_names("renameat2", from, to);
    const NameAction action = name_fault("renameat2", last_part(from));
    if (!before_naming(action, to)) return failed(EIO);
    if (const int unsupported = errno_setting("KIT_FAULT_RENAMEAT2")) return after_naming(action, failed(unsupported));
    const auto real_renameat2 = real<int(int, const char*, int, const char*, unsigned int)>("renameat2");
    return after_naming(action, real_renameat2(from_folder, from, to_folder, to, flags));
}

int link(const char* from, const char* to) {
    log_names("link", from, to);
    const NameAction action = name_fault("link", last_part(from));
    if (!before_naming(action, to)) return failed(EIO);
    if (const int unsupported = errno_setting("KIT_FAULT_LINK")) return after_naming(action, failed(unsupported));
    return after_naming(action, real<int(const char*, const char*)>("link")(from, to));
}

int unlink(const char* path) {
    log_names("unlink", path, nullptr);
    return real<int(const char*)>("unlink")(path);
}

}  // extern "C"

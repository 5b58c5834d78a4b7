// A new result's writing and naming, set by the environment as faults.cpp reads it:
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
#include "tests/reliability/fault_shim/shim.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace shim {
namespace {

enum class NameAction { none, fail, sigkill, sigkill_after, plant_file, plant_link };

// What the call `call` on the file `name` is to do, matched and counted as faults.cpp counts calls.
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

ssize_t named_result_write(int fd, const void* buffer, std::size_t size) {
    if (!chosen("KIT_FAULT_CALL", "KIT_FAULT_FILE", "write", name_of(fd))) return -2;
    const auto real_write = real<ssize_t(int, const void*, std::size_t)>("write");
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

}  // namespace shim

using namespace shim;

extern "C" {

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

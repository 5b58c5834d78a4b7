/*
 * Keeps the name each descriptor was opened by and matches calls against the environment's
 * settings. An open stores the name with remember; later calls that have only a descriptor get it
 * back through name_of and pass it to chosen. The log is written through the real calls, so that
 * the shim's own output is neither faulted nor counted.
 */
#include "tests/reliability/fault_shim/shim.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace shim {
namespace {

std::array<std::array<char, 256>, 1024> names;

}  // namespace

// "out/a.txt" gives "a.txt"; "out/" and "" give "/". The view points into `path` and must not
// outlive it.
std::string_view last_part(const char* path) {
    std::string_view name(path);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.empty() ? "/" : name;
}

void remember(int fd, const char* path) {
    const auto slot = static_cast<std::size_t>(fd);
    // A failed open's -1 is dropped here.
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

bool chosen(const char* call_variable, const char* file_variable, std::string_view call, std::string_view name) {
    const std::string_view prefix = setting(file_variable);
    // An unset or empty prefix chooses nothing, though every name starts with it.
    return setting(call_variable) == call && !prefix.empty() && name.starts_with(prefix);
}

void log_call(const char* line) {
    const char* path = std::getenv("KIT_FAULT_LOG");
    if (!path) return;
    int fd = real<int(const char*, int, ...)>("open")(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!real<ssize_t(int, const void*, std::size_t)>("write")(fd, line, std::strlen(line));
    real<int(int)>("close")(fd);
}

int failed(int error) {
    errno = error;
    return -1;
}

}  // namespace shim

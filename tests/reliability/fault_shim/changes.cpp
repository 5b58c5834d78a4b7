// Changes a file under the run once, just before a chosen call goes through,
// as another program would. Set by the environment:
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
#include "tests/reliability/fault_shim/shim.hpp"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace shim {
namespace {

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

}  // namespace

void change_before(std::string_view call, std::string_view name) {
    if (!chosen("KIT_CHANGE_CALL", "KIT_CHANGE_FILE", call, name)) return;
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

bool without_locks() { return std::getenv("KIT_NO_LOCKS") != nullptr; }

}  // namespace shim

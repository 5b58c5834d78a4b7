#include "tests/support/big_file.hpp"

#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace kit::test {
namespace {

// What the kernel reckons can still be given to programs without swapping; none known elsewhere than Linux.
std::optional<std::uint64_t> available_memory() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    std::string unit;
    while (info >> key >> kibibytes >> unit) {
        if (key == "MemAvailable:") return kibibytes * 1024;
    }
    return std::nullopt;
}

}  // namespace

BigRun::BigRun(std::uint64_t memory, std::uint64_t written) : scratch_(std::filesystem::temp_directory_path()) {
    const std::filesystem::path lock = scratch_ / "gamedata-kit-big-tests.lock";
    lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Waits for another such test to end: they are few, and each takes seconds.
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
        unsupported_ = "cannot lock " + lock.string() + " against another test of gigabytes";
        return;
    }
    const std::optional<std::uint64_t> available = available_memory();
    if (available && *available < memory + memory / 4) {
        unsupported_ = "needs " + std::to_string(memory >> 20) + " MiB of memory, and " +
                       std::to_string(*available >> 20) + " MiB are available";
        return;
    }
    std::error_code error;
    const std::filesystem::path in_memory = "/dev/shm";
    if (available && *available >= memory + written + (memory + written) / 4 &&
        std::filesystem::space(in_memory, error).available >= written + (written / 4) && !error) {
        scratch_ = in_memory;
    }
}

BigRun::~BigRun() {
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace kit::test

/*
 * Implements File and the path functions over POSIX calls. The open functions go through
 * open_path, and the File they return owns the descriptor until a move or close() leaves -1 in its
 * place, so that it is closed once. Failures come back as errno in the system category, taken
 * before another call can change it.
 */
#include "util/file.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kit {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

int open_path(const std::string& path, int flags, mode_t mode, std::error_code& error) {
    // Without O_NONBLOCK, opening a named pipe waits for its other end, for ever in a batch; with it, a pipe
    // without a writer reads as empty and one without a reader cannot be opened for writing (ENXIO). Regular
    // files are not affected.
    int handle;
    // A signal can interrupt the open, which says nothing about the file, so EINTR leads to
    // another try. O_CLOEXEC keeps the descriptor from passing to a program started by exec.
    do handle = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (handle < 0 && errno == EINTR);
    error = handle < 0 ? last_error() : std::error_code{};
    return handle;
}

FileStatus to_status(const struct stat& info) {
    return {
        .identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        .size = static_cast<std::uint64_t>(info.st_size),
        .mode = static_cast<std::uint32_t>(info.st_mode & 07777),
        .regular = S_ISREG(info.st_mode),
    };
}

}  // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a move onto itself would close the descriptor and then keep its number.
    if (this != &other) {
        if (is_open()) ::close(handle_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

File::~File() {
    if (is_open()) ::close(handle_);
}

File File::open_read(const std::string& path, std::error_code& error) {
    return File(open_path(path, O_RDONLY, 0, error));
}

File File::create(const std::string& path, std::error_code& error) {
    return File(open_path(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, error));
}

File File::create_read_write(const std::string& path, std::error_code& error) {
    return File(open_path(path, O_RDWR | O_CREAT | O_TRUNC, 0666, error));
}

// O_EXCL makes the open fail when the name is taken, even by a symbolic link. The file starts with
// access for its owner alone; set_mode can widen that later.
File File::create_new(const std::string& path, std::error_code& error) {
    return File(open_path(path, O_WRONLY | O_CREAT | O_EXCL, 0600, error));
}

std::error_code File::status(FileStatus& status) const {
    struct stat info {};
    if (::fstat(handle_, &info) != 0) return last_error();
    status = to_status(info);
    return {};
}

// May fill less than the buffer; for a buffer that is not empty, a count of 0 means the end of the
// file. On failure count keeps its old value.
std::error_code File::read_some(std::span<std::uint8_t> buffer, std::size_t& count) {
    ssize_t got;
    do got = ::read(handle_, buffer.data(), buffer.size());
    while (got < 0 && errno == EINTR);
    if (got < 0) return last_error();
    count = static_cast<std::size_t>(got);
    return {};
}

std::error_code File::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // One call may take part of the bytes: if 60 of 100 are written, the loop goes on with the
        // last 40.
        ssize_t put = ::write(handle_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return last_error();
        // No progress and no error: without this the loop might never end.
        if (put == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return {};
}

std::error_code File::set_mode(std::uint32_t mode) {
    return ::fchmod(handle_, static_cast<mode_t>(mode)) != 0 ? last_error() : std::error_code{};
}

std::error_code File::close() {
    // POSIX leaves the descriptor closed even when close reports an error, so it is never retried.
    int result = ::close(std::exchange(handle_, -1));
    return result != 0 && errno != EINTR ? last_error() : std::error_code{};
}

std::error_code path_status(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_error();
    status = to_status(info);
    return {};
}

std::error_code remove_file(const std::string& path) {
    return ::unlink(path.c_str()) != 0 ? last_error() : std::error_code{};
}

// rename replaces an existing target in one step, so the name never lacks a file; between file
// systems it fails.
std::error_code rename_over(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) != 0 ? last_error() : std::error_code{};
}

}  // namespace kit

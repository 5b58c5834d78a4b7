#include "util/file.hpp"

#include "util/removed_on_signal.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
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
    do handle = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (handle < 0 && errno == EINTR);
    error = handle < 0 ? last_error() : std::error_code{};
    return handle;
}

std::int64_t nanoseconds(const struct timespec& time) {
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

FileStatus to_status(const struct stat& info) {
    return {
        .identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        .size = static_cast<std::uint64_t>(info.st_size),
        .mode = static_cast<std::uint32_t>(info.st_mode & 07777),
        .regular = S_ISREG(info.st_mode),
        .links = static_cast<std::uint64_t>(info.st_nlink),
        .owner = static_cast<std::uint32_t>(info.st_uid),
        .group = static_cast<std::uint32_t>(info.st_gid),
        .modified = nanoseconds(info.st_mtim),
        .changed = nanoseconds(info.st_ctim),
    };
}

std::error_code result_of(int result) { return result != 0 ? last_error() : std::error_code{}; }

std::error_code link_status(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return last_error();
    status = to_status(info);
    return {};
}

}  // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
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

File File::open_to_replace(const std::string& path, std::error_code& error) {
    File file = open_read(path, error);
    if (error) return {};
    // Never waits: two runs that each held one file and waited for the other's would wait for ever.
    int locked;
    do locked = ::flock(file.handle_, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0 || errno == ENOLCK || errno == EOPNOTSUPP) return file;
    error = errno == EWOULDBLOCK ? in_use_by_another_run() : last_error();
    return {};
}

File File::create(const std::string& path, std::error_code& error) {
    File file(open_path(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, error));
    if (error) return file;
    // Once open, a pipe has its reader: a write waits for a slow one, as for a slow disk, where it would fail
    // with EAGAIN as soon as the pipe is full.
    const int flags = ::fcntl(file.handle_, F_GETFL);
    if (flags < 0 || ::fcntl(file.handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = last_error();
        return {};
    }
    return file;
}

File File::create_new(const std::string& path, std::error_code& error, NewFileAccess access) {
    const mode_t mode = access == NewFileAccess::runner_only ? 0600 : 0666;
    return File(open_path(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode, error));
}

File File::open_locked(const std::string& path, std::error_code& error) {
    for (;;) {
        File file(open_path(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, error));
        if (error) return {};
        int locked;
        do locked = ::flock(file.handle_, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0 && errno == EWOULDBLOCK) {
            // Another run's until it lets go: a signal meanwhile ends this run, which has nothing here to remove.
            const SignalsLetThrough waiting;
            do locked = ::flock(file.handle_, LOCK_EX);
            while (locked != 0 && errno == EINTR);
        }
        if (locked != 0) {
            error = last_error();
            return {};
        }
        // The run that held it may have renamed it over its input or removed it meanwhile: the name is free
        // for a file of its own again, and this run takes that one.
        FileStatus held, named;
        if ((error = file.status(held))) return {};
        if (!link_status(path, named) && named.identity == held.identity) return file;
    }
}

std::error_code File::status(FileStatus& status) const {
    struct stat info {};
    if (::fstat(handle_, &info) != 0) return last_error();
    status = to_status(info);
    return {};
}

std::error_code File::read_some(std::span<std::uint8_t> buffer, std::size_t& count) {
    ssize_t got;
    do got = ::read(handle_, buffer.data(), buffer.size());
    while (got < 0 && errno == EINTR);
    if (got < 0) return last_error();
    count = static_cast<std::size_t>(got);
    return {};
}

std::error_code File::read_exact_at(std::span<std::uint8_t> buffer, std::uint64_t offset) const {
    while (!buffer.empty()) {
        ssize_t got = ::pread(handle_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error();
        if (got == 0) return std::make_error_code(std::errc::io_error);
        buffer = buffer.subspan(static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return {};
}

std::error_code File::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(handle_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return last_error();
        if (put == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return {};
}

std::error_code File::truncate() {
    if (::ftruncate(handle_, 0) != 0) return last_error();
    return rewind();
}

std::error_code File::rewind() { return ::lseek(handle_, 0, SEEK_SET) < 0 ? last_error() : std::error_code{}; }

std::error_code File::sync() { return result_of(::fsync(handle_)); }

void File::start_write_back() {
#ifdef __linux__
    (void)::sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

std::error_code File::set_mode(std::uint32_t mode) { return result_of(::fchmod(handle_, static_cast<mode_t>(mode))); }

std::error_code File::take_permissions(const FileStatus& like) {
    // A user's file must never become a set-user-ID program of the runner's.
    mode_t mode = static_cast<mode_t>(like.mode);
    if (::fchown(handle_, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0) {
        mode &= ~mode_t{S_ISUID | S_ISGID};
    }
    return set_mode(mode);
}

std::error_code File::rename(const std::string& from, const std::string& to) { return rename_over(from, to); }

std::error_code File::remove(const std::string& path) { return remove_file(path); }

std::error_code File::close() {
    // POSIX leaves the descriptor closed even when close reports an error, so it is never retried.
    int result = ::close(std::exchange(handle_, -1));
    return result != 0 && errno != EINTR ? last_error() : std::error_code{};
}

// A renamed file stays whole under its descriptor: the lock is held until the rename is done.
void let_go_for_replacement(File&) {}

std::error_code path_status(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_error();
    status = to_status(info);
    return {};
}

std::error_code rename_over(const std::string& from, const std::string& to) {
    return result_of(std::rename(from.c_str(), to.c_str()));
}

bool owned_by_runner(const FileStatus& status) { return status.owner == ::geteuid(); }

std::error_code remove_file(const std::string& path) { return result_of(::unlink(path.c_str())); }

std::error_code move_to_new_name(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // A file system or kernel without the no-replace rename: a second name, which never replaces one, instead.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return last_error();
    if (::link(from.c_str(), to.c_str()) != 0) {
        // A file system without hard links: nothing is left that could name the file without a risk of replacing.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            return std::make_error_code(std::errc::operation_not_supported);
        }
        return last_error();
    }
    // The result has its name now. A temporary name that cannot be taken away stays a second name of the same
    // complete file: a failure reported for it would claim that no result was made.
    (void)::unlink(from.c_str());
    return {};
}

std::error_code sync_folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::error_code error;
    const int directory = open_path(folder, O_RDONLY | O_DIRECTORY, 0, error);
    if (error) return error;
    error = result_of(::fsync(directory));
    std::error_code closed = result_of(::close(directory));
    return error ? error : closed;
}

}  // namespace kit

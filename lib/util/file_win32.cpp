#include "util/file.hpp"

#include "util/removed_on_signal.hpp"
#include "util/utf16.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <windows.h>

namespace kit {
namespace {

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Every share mode, so that files behave as on POSIX: one open file does not lock
// another program (or the kit itself) out of reading, replacing or deleting it.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_path(const std::string& path, DWORD access, DWORD disposition, DWORD flags, std::error_code& error,
                 DWORD share = share_all) {
    HANDLE handle = ::CreateFileW(to_utf16(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = last_error();
        return nullptr;
    }
    error = {};
    return handle;
}

std::error_code status_of(HANDLE handle, FileStatus& status) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return last_error();
    // The time of the last change of the file at all is kept only in the basic information. What keeps none
    // (a device, say) has times of 0, which never tell a change.
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) times = {};
    // A link opened as itself (a reparse point) is no plain file to write through.
    const bool not_plain = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
    status = {
        .identity = {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow},
        .size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
        .mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u,
        .regular = !not_plain && ::GetFileType(handle) == FILE_TYPE_DISK,
        .links = info.nNumberOfLinks,
        .modified = times.LastWriteTime.QuadPart * 100,
        .changed = times.ChangeTime.QuadPart * 100,
    };
    return {};
}

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
DWORD chunk(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)); }

}  // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, closed)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, closed);
    }
    return *this;
}

File::~File() {
    if (is_open()) ::CloseHandle(handle_);
}

File File::open_read(const std::string& path, std::error_code& error) {
    return File(open_path(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error));
}

File File::open_to_replace(const std::string& path, std::error_code& error) {
    // Others may read it and the run's own result may take its place, which needs the file shared for
    // deletion; no one may write to it. A share mode cannot shut other readers out, so runs of the kit hold it
    // against each other with a lock on one byte far past any content, which no read ever meets.
    File file(open_path(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error,
                        FILE_SHARE_READ | FILE_SHARE_DELETE));
    if (error) return {};
    OVERLAPPED far_byte{};
    far_byte.Offset = 0xFFFFFFFF;
    far_byte.OffsetHigh = 0x7FFFFFFF;
    if (::LockFileEx(file.handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_byte)) {
        return file;
    }
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_NOT_SUPPORTED || failure == ERROR_INVALID_FUNCTION) return file;
    error = failure == ERROR_LOCK_VIOLATION ? in_use_by_another_run()
                                            : std::error_code(static_cast<int>(failure), std::system_category());
    return {};
}

File File::create(const std::string& path, std::error_code& error) {
    return File(open_path(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, error));
}

File File::create_new(const std::string& path, std::error_code& error, NewFileAccess) {
    // Read access too, for the attributes that set_mode changes.
    return File(open_path(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error));
}

File File::open_locked(const std::string& path, std::error_code& error) {
    // No sharing: while one run holds it, every other open fails with a sharing violation and is tried again
    // a moment later. A link is opened as itself, so that its target is never written.
    const std::wstring wide = to_utf16(path);
    for (;;) {
        HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            error = {};
            return File(handle);
        }
        if (::GetLastError() != ERROR_SHARING_VIOLATION) {
            error = last_error();
            return {};
        }
        // Another run's until it lets go: Ctrl+C meanwhile ends this run, which has nothing here to remove.
        const SignalsLetThrough waiting;
        ::Sleep(50);
    }
}

std::error_code File::status(FileStatus& status) const { return status_of(handle_, status); }

std::error_code File::read_some(std::span<std::uint8_t> buffer, std::size_t& count) {
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer.data(), chunk(buffer.size()), &got, nullptr)) return last_error();
    count = got;
    return {};
}

std::error_code File::read_exact_at(std::span<std::uint8_t> buffer, std::uint64_t offset) const {
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle_, LARGE_INTEGER{}, &position, FILE_CURRENT)) return last_error();
    std::error_code error;
    while (!buffer.empty() && !error) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle_, buffer.data(), chunk(buffer.size()), &got, &at)) {
            error = ::GetLastError() == ERROR_HANDLE_EOF ? std::make_error_code(std::errc::io_error) : last_error();
        } else if (got == 0) {
            error = std::make_error_code(std::errc::io_error);
        }
        buffer = buffer.subspan(got);
        offset += got;
    }
    if (!::SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) && !error) return last_error();
    return error;
}

std::error_code File::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        if (!::WriteFile(handle_, bytes.data(), chunk(bytes.size()), &put, nullptr)) return last_error();
        if (put == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(put);
    }
    return {};
}

std::error_code File::truncate() {
    if (auto error = rewind()) return error;
    return ::SetEndOfFile(handle_) ? std::error_code{} : last_error();
}

std::error_code File::rewind() {
    return ::SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ? std::error_code{} : last_error();
}

std::error_code File::sync() { return ::FlushFileBuffers(handle_) ? std::error_code{} : last_error(); }

void File::start_write_back() {}

std::error_code File::set_mode(std::uint32_t mode) {
    // The read-only attribute is all that Windows keeps of a mode.
    FILE_BASIC_INFO info;
    if (!::GetFileInformationByHandleEx(handle_, FileBasicInfo, &info, sizeof info)) return last_error();
    const DWORD attributes = (mode & 0200) != 0 ? info.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY}
                                                : info.FileAttributes | FILE_ATTRIBUTE_READONLY;
    if (attributes == info.FileAttributes) return {};
    info.FileAttributes = attributes;
    return ::SetFileInformationByHandle(handle_, FileBasicInfo, &info, sizeof info) ? std::error_code{} : last_error();
}

// A read-only input cannot be replaced, and a result given the attribute would stay behind read-only and stop
// every later run.
std::error_code File::take_permissions(const FileStatus&) { return {}; }

std::error_code File::rename(const std::string&, const std::string& to) {
    // Through the handle: the file renamed is the one this run wrote, whatever its name holds meanwhile.
    const std::wstring name = to_utf16(to);
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
    auto buffer = std::make_unique<std::byte[]>(bytes);
    auto* info = new (buffer.get()) FILE_RENAME_INFO{};
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    return ::SetFileInformationByHandle(handle_, FileRenameInfo, info, static_cast<DWORD>(bytes)) ? std::error_code{}
                                                                                                  : last_error();
}

std::error_code File::close() {
    return ::CloseHandle(std::exchange(handle_, closed)) ? std::error_code{} : last_error();
}

// A file open without sharing for writers cannot be replaced: the replacement follows at once.
void let_go_for_replacement(File& held) { held = File(); }

std::error_code path_status(const std::string& path, FileStatus& status) {
    // Backup semantics let a folder be opened too, so that it shows as one.
    std::error_code error;
    HANDLE handle = open_path(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
    if (error) return error;
    error = status_of(handle, status);
    ::CloseHandle(handle);
    return error;
}

std::error_code remove_file(const std::string& path) {
    return ::DeleteFileW(to_utf16(path).c_str()) ? std::error_code{} : last_error();
}

std::error_code rename_over(const std::string& from, const std::string& to) {
    return ::MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? std::error_code{}
                                                                                                : last_error();
}

std::error_code move_to_new_name(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any file of the name; write-through returns only once
    // the move is on the disk.
    if (::MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(error), std::system_category()};
}

std::error_code File::remove(const std::string&) {
    // Through the handle, since a file open without sharing cannot be deleted by its name.
    FILE_DISPOSITION_INFO info{.DeleteFile = TRUE};
    return ::SetFileInformationByHandle(handle_, FileDispositionInfo, &info, sizeof info) ? std::error_code{}
                                                                                          : last_error();
}

// Windows keeps owners as security descriptors, which the kit neither compares nor gives on.
bool owned_by_runner(const FileStatus&) { return true; }

// Every file the kit replaces is written through and flushed on its handle before it is renamed; NTFS logs the
// rename itself.
std::error_code sync_folder_of(const std::string&) { return {}; }

}  // namespace kit

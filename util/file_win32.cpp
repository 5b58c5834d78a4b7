/*
 * Implements File and the path functions over Win32 handles, turning UTF-8 paths into UTF-16 on
 * the way. The open functions go through open_path, and the File they return owns the handle until
 * a move or close() leaves `closed` in its place. Failures come back as the GetLastError code in
 * the system category, taken before another Win32 call can replace it.
 */
#include "util/file.hpp"

#include "util/utf16.hpp"

#include <algorithm>
#include <utility>

#include <windows.h>

namespace kit {
namespace {

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Every share mode, so that files behave as on POSIX: one open file does not lock
// another program (or the kit itself) out of reading, replacing or deleting it.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_path(const std::string& path, DWORD access, DWORD disposition, DWORD flags, std::error_code& error) {
    HANDLE handle = ::CreateFileW(to_utf16(path).c_str(), access, share_all, nullptr, disposition, flags, nullptr);
    // CreateFileW marks failure by INVALID_HANDLE_VALUE, not by null; callers of this function get
    // null instead.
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
    // A folder's handle is of type FILE_TYPE_DISK too, so this attribute is what keeps a folder
    // from counting as regular.
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Volume serial number and file index together identify the file, so two names of one file
    // give the same identity. The high halves move up 32 bits: a size with high 1 and low 5 is
    // 4294967301 bytes.
    status = {
        .identity = {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow},
        .size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
        .mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u,
        .regular = !directory && ::GetFileType(handle) == FILE_TYPE_DISK,
    };
    return {};
}

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
DWORD chunk(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)); }

}  // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, closed)) {}

File& File::operator=(File&& other) noexcept {
    // A move onto itself would otherwise close the handle and then keep its stale value.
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

// CREATE_ALWAYS empties an existing file at the open itself, before anything is written.
File File::create(const std::string& path, std::error_code& error) {
    return File(open_path(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, error));
}

File File::create_read_write(const std::string& path, std::error_code& error) {
    return File(open_path(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, error));
}

File File::create_new(const std::string& path, std::error_code& error) {
    // Read access too, for the attributes that set_mode changes.
    return File(open_path(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error));
}

std::error_code File::status(FileStatus& status) const { return status_of(handle_, status); }

std::error_code File::read_some(std::span<std::uint8_t> buffer, std::size_t& count) {
    DWORD got = 0;
    // One call reads at most 1 GiB, however large the buffer, so a caller that wants it full has
    // to loop, as read_exact does.
    if (!::ReadFile(handle_, buffer.data(), chunk(buffer.size()), &got, nullptr)) return last_error();
    count = got;
    return {};
}

std::error_code File::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        // A span of 5 GiB takes at least five calls; the loop goes on from what was really
        // written.
        if (!::WriteFile(handle_, bytes.data(), chunk(bytes.size()), &put, nullptr)) return last_error();
        if (put == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(put);
    }
    return {};
}

std::error_code File::set_mode(std::uint32_t mode) {
    // The read-only attribute is all that Windows keeps of a mode.
    FILE_BASIC_INFO info;
    // Read first because the structure also holds the file's times, which the call below writes
    // back along with the attributes.
    if (!::GetFileInformationByHandleEx(handle_, FileBasicInfo, &info, sizeof info)) return last_error();
    // 0200 is the owner's write bit: 0644 clears the read-only attribute and 0444 sets it. The
    // other bits of the mode have no effect.
    const DWORD attributes = (mode & 0200) != 0 ? info.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY}
                                                : info.FileAttributes | FILE_ATTRIBUTE_READONLY;
    if (attributes == info.FileAttributes) return {};
    info.FileAttributes = attributes;
    return ::SetFileInformationByHandle(handle_, FileBasicInfo, &info, sizeof info) ? std::error_code{} : last_error();
}

std::error_code File::close() {
    // The handle is given up before the result is known, so the destructor does not close it again
    // even when this call fails.
    return ::CloseHandle(std::exchange(handle_, closed)) ? std::error_code{} : last_error();
}

std::error_code path_status(const std::string& path, FileStatus& status) {
    // Backup semantics let a folder be opened too, so that it shows as one.
    std::error_code error;
    // Asking for the attributes alone lets a file be examined without the right to read its
    // contents.
    HANDLE handle = open_path(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
    if (error) return error;
    // Kept rather than returned at once, since the handle must be closed on failure too.
    error = status_of(handle, status);
    ::CloseHandle(handle);
    return error;
}

std::error_code remove_file(const std::string& path) {
    return ::DeleteFileW(to_utf16(path).c_str()) ? std::error_code{} : last_error();
}

// Without the replace flag an existing target would make the move fail. Copying is not allowed
// for, so a file cannot be moved to another volume this way.
std::error_code rename_over(const std::string& from, const std::string& to) {
    return ::MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? std::error_code{}
                                                                                                : last_error();
}

}  // namespace kit

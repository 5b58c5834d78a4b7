#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// What tells two directory entries apart: the same identity means the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::uint32_t mode = 0;  // permission bits; on Windows 0444 for a read-only file, else 0666
    bool regular = false;
    std::uint64_t links = 1;  // the names the file has
    // Windows keeps no owners the kit could give on: both stay 0 there.
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    // The times of the last write of the content and of the last change of the file at all, in nanoseconds
    // since an epoch of the system's (on Windows in steps of 100); what tells a file rewritten in place.
    std::int64_t modified = 0;
    std::int64_t changed = 0;
};

// Whether `now` is the file `read` was, with nothing changed: the same file, size and times.
[[nodiscard]] bool unchanged_since(const FileStatus& read, const FileStatus& now);

// A file found changed since it was read: another size or times, or another file at its name.
[[nodiscard]] std::error_code changed_meanwhile();
// A file that another run of the kit holds through File::open_to_replace.
[[nodiscard]] std::error_code in_use_by_another_run();

// Who may read a file the kit creates while it is made: only the runner, for a file that takes the permissions of
// the one it replaces once complete; or as any new file of the runner's (0666 less the umask, and a folder's
// default ACL), for a file that is new under its name. Windows keeps no such bits: both are the same there.
enum class NewFileAccess { runner_only, as_a_new_file };

// An open file that the kit reads or writes. Paths are UTF-8 as given on the
// command line. Every operation reports its failure as the OS error; the
// destructor closes silently, so callers that must know close() explicitly.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    static File open_read(const std::string& path, std::error_code& error);
    // Opens for reading a file the run is to replace, and holds the kit's lock on it for as long as it stays
    // open, without waiting: a file another run holds so fails with in_use_by_another_run(). Only runs of the
    // kit heed the lock; where the file system keeps none the file is used without it. Windows also keeps
    // every other program from writing to the file while it is open.
    static File open_to_replace(const std::string& path, std::error_code& error);
    // Created when absent, truncated when present.
    static File create(const std::string& path, std::error_code& error);
    // Fails when the path exists already, even as a link.
    static File create_new(const std::string& path, std::error_code& error,
                           NewFileAccess access = NewFileAccess::runner_only);
    // Opens `path` for reading and writing, created when absent, neither
    // truncated nor through a link, and holds it against every other run of
    // the kit that opens it so: a run that finds it held waits for as long as
    // it takes. The file held is the one the name still names.
    static File open_locked(const std::string& path, std::error_code& error);

    [[nodiscard]] bool is_open() const { return handle_ != closed; }

    [[nodiscard]] std::error_code status(FileStatus& status) const;
    // Whether the file still has the `size` bytes that were read of it: a read that meets a cut in the file
    // may take zeros for what was there, and still count every byte. std::errc::io_error when it has not.
    [[nodiscard]] std::error_code check_size(std::uint64_t size) const;
    // Reads what is there, up to buffer.size() bytes; 0 at the end of the file.
    [[nodiscard]] std::error_code read_some(std::span<std::uint8_t> buffer, std::size_t& count);
    // Reads exactly buffer.size() bytes; a file that ends first is an error.
    [[nodiscard]] std::error_code read_exact(std::span<std::uint8_t> buffer);
    // Reads exactly buffer.size() bytes from `offset` on, as read_exact does, and leaves the file's position
    // where it was. On POSIX several threads may read parts of one file at once; on Windows, where the read moves
    // the position and it is put back, one thread at a time.
    [[nodiscard]] std::error_code read_exact_at(std::span<std::uint8_t> buffer, std::uint64_t offset) const;
    // Writes every byte, continuing after partial writes; a write that takes
    // nothing while bytes remain is an error.
    [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes);
    // Empties the file and goes back to its start.
    [[nodiscard]] std::error_code truncate();
    [[nodiscard]] std::error_code rewind();
    // Waits until every byte written has reached the disk.
    [[nodiscard]] std::error_code sync();
    // Sets the bytes written on their way to the disk without waiting for them, where the system can (Linux), so
    // that a later sync finds them written. A failure to write them back is sync's to report.
    void start_write_back();
    [[nodiscard]] std::error_code set_mode(std::uint32_t mode);
    // Gives the file the owner, group and permission bits of `like`, as far
    // as the runner may: where it may not give the owner or the group, the
    // set-user-ID and set-group-ID bits are dropped. Windows keeps the file
    // writable whatever `like` is, so that a result that could not take its
    // place never blocks a later run.
    [[nodiscard]] std::error_code take_permissions(const FileStatus& like);
    // Renames the open file, which is known by `from`, to `to`, replacing
    // what `to` names in one step.
    [[nodiscard]] std::error_code rename(const std::string& from, const std::string& to);
    // Removes the open file, which is known by `path`.
    [[nodiscard]] std::error_code remove(const std::string& path);
    [[nodiscard]] std::error_code close();

private:
#ifdef _WIN32
    using Handle = void*;  // a HANDLE
    static constexpr Handle closed = nullptr;
#else
    using Handle = int;  // a file descriptor
    static constexpr Handle closed = -1;
#endif
    explicit File(Handle handle) : handle_(handle) {}
    Handle handle_ = closed;
};

// Lets go of `held`, the file about to be replaced, where an open file cannot be replaced (Windows); elsewhere it
// stays open, and locked, until the replacement is done.
void let_go_for_replacement(File& held);

[[nodiscard]] std::error_code path_status(const std::string& path, FileStatus& status);
// Whether the runner owns the file; always so where files have no owners.
[[nodiscard]] bool owned_by_runner(const FileStatus& status);
[[nodiscard]] std::error_code remove_file(const std::string& path);
// Replaces an existing target in one step.
[[nodiscard]] std::error_code rename_over(const std::string& from, const std::string& to);
// Gives the file that `from` names the name `to` in one step that never replaces what `to` names by then: when
// anything does, a link to nothing included, std::errc::file_exists and `from` keeps its name. Where the file
// system can do that neither by a rename nor by a second name (a hard link), std::errc::operation_not_supported.
[[nodiscard]] std::error_code move_to_new_name(const std::string& from, const std::string& to);
// Makes the latest renames in the folder that holds `path` last through a power cut.
[[nodiscard]] std::error_code sync_folder_of(const std::string& path);

}  // namespace kit

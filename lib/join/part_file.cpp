#include "join/part_file.hpp"

#include "util/os_error.hpp"

namespace kit {

std::string cannot_read(std::error_code error) {
    return error == changed_meanwhile() ? "changed while it was read" : "cannot read: " + os_error_text(error);
}

std::optional<Refusal> read_part(const std::string& path, const FileStatus& seen, std::span<std::uint8_t> buffer,
                                 const TakeBlock& take) {
    const auto unread = [&](std::error_code error) { return Refusal{path, cannot_read(error)}; };
    std::error_code error;
    File file = File::open_read(path, error);
    if (error) return unread(error);
    // Checked on the open file: another file put in its place meanwhile (or a pipe) is never read.
    FileStatus status;
    if ((error = file.status(status))) return unread(error);
    if (!status.regular || !unchanged_since(seen, status)) return unread(changed_meanwhile());
    error = read_blocks(file, seen.size, buffer, take);
    // A file cut short while it is read ends early; one written to meanwhile has other times.
    FileStatus after;
    if (!file.status(after) && !unchanged_since(seen, after)) return unread(changed_meanwhile());
    if (error) return unread(error);
    std::uint8_t extra = 0;
    std::size_t count = 0;
    if ((error = file.read_some({&extra, 1}, count))) return unread(error);
    if (count != 0) return unread(changed_meanwhile());
    return std::nullopt;
}

std::optional<Refusal> part_changed(const std::string& path, const FileStatus& seen) {
    FileStatus now;
    if (path_status(path, now) || !unchanged_since(seen, now)) return Refusal{path, cannot_read(changed_meanwhile())};
    return std::nullopt;
}

}  // namespace kit

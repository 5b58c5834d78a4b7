#include "join/part_file.hpp"

#include "util/os_error.hpp"

#include <algorithm>
#include <new>

namespace kit {
namespace {

constexpr std::align_val_t page_alignment{4096};

}  // namespace

std::string cannot_read(std::error_code error) {
    return error == changed_meanwhile() ? "changed while it was read" : "cannot read: " + os_error_text(error);
}

BlockBuffer::BlockBuffer() : bytes_(static_cast<std::uint8_t*>(::operator new(block_size, page_alignment))) {}

void BlockBuffer::Free::operator()(std::uint8_t* bytes) const { ::operator delete(bytes, page_alignment); }

std::error_code read_blocks(File& file, std::uint64_t count, std::span<std::uint8_t> buffer, const TakeBlock& take) {
    while (count > 0) {
        const auto block = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size())));
        if (auto error = file.read_exact(block)) return error;
        if (take) take(block);
        count -= block.size();
    }
    return {};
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

std::error_code FileInBlocks::open(const std::string& path, std::uint64_t max_size) {
    std::error_code error;
    file_ = File::open_to_replace(path, error);
    if (error) return error;
    if ((error = file_.status(status_))) return error;
    if (status_.size > max_size) return std::make_error_code(std::errc::file_too_large);
    size_ = status_.size;
    position_ = 0;
    return {};
}

std::error_code FileInBlocks::read(std::uint64_t count, std::span<std::uint8_t> buffer, const TakeBlock& take) {
    count = std::min(count, size_ - position_);
    if (auto error = read_blocks(file_, count, buffer, take)) return error;
    position_ += count;
    return {};
}

std::error_code FileInBlocks::check_unchanged() const {
    FileStatus now;
    if (std::error_code error = file_.status(now)) return error;
    return unchanged_since(status_, now) ? std::error_code{} : changed_meanwhile();
}

}  // namespace kit

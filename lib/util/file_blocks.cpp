/*
 * Reads a file piece by piece through the caller's buffer. FileInBlocks::open records the file's
 * status and size, read hands on blocks up to that size, and check_unchanged compares the recorded
 * status with a fresh one. The open must succeed before the others are called.
 */
#include "util/file_blocks.hpp"

#include <algorithm>
#include <new>

namespace kit {
namespace {

constexpr std::align_val_t page_alignment{4096};

}  // namespace

BlockBuffer::BlockBuffer() : bytes_(static_cast<std::uint8_t*>(::operator new(block_size, page_alignment))) {}

// Must name the same alignment that operator new was given.
void BlockBuffer::Free::operator()(std::uint8_t* bytes) const { ::operator delete(bytes, page_alignment); }

std::error_code read_blocks(File& file, std::uint64_t count, std::span<std::uint8_t> buffer, const TakeBlock& take) {
    while (count > 0) {
        // With a 256 KiB buffer, 600 KiB arrives as 256, 256 and 88 KiB. The buffer must not be
        // empty, or count would never fall.
        const auto block = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size())));
        if (auto error = file.read_exact(block)) return error;
        if (take) take(block);
        count -= block.size();
    }
    return {};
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
    // position_ never passes size_, so the subtraction cannot wrap.
    count = std::min(count, size_ - position_);
    if (auto error = read_blocks(file_, count, buffer, take)) return error;
    // Not reached after a failed read, though blocks may have been taken by then.
    position_ += count;
    return {};
}

std::error_code FileInBlocks::check_unchanged() const {
    FileStatus now;
    if (std::error_code error = file_.status(now)) return error;
    return unchanged_since(status_, now) ? std::error_code{} : changed_meanwhile();
}

}  // namespace kit

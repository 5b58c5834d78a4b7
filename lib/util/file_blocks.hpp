#pragma once

// Reading a file block by block through one page-aligned buffer, for the programs that never hold a whole file.

#include "util/file.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// Large enough that a read or a write costs little more than its bytes, small enough that a block stays in the
// processor's cache while it is checked and written out.
inline constexpr std::size_t block_size = 256 * 1024;

// The buffer that the bytes of a result go through, block_size bytes at the start of a page. The kernel's copies
// between a file's pages and a buffer that starts a few bytes into a page (as memory from malloc does) ran at a
// third of their speed where measured: reading 256 MiB took 0.11 s against 0.03 s.
class BlockBuffer {
public:
    BlockBuffer();

    [[nodiscard]] std::span<std::uint8_t> span() { return {bytes_.get(), block_size}; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t[], Free> bytes_;
};

// Takes the bytes of a file as they are read, one block at a time; the block is overwritten by the next.
using TakeBlock = std::function<void(std::span<const std::uint8_t>)>;

// Reads the next `count` bytes of `file` through `buffer`, handing each block to `take`, or to nothing when
// `take` is empty. A file that ends first fails with std::errc::io_error.
[[nodiscard]] std::error_code read_blocks(File& file, std::uint64_t count, std::span<std::uint8_t> buffer,
                                          const TakeBlock& take);

// A file the run is to replace, read from its start in blocks, as read_file reads it whole: never past the size it
// had when opened. It is held open, and locked against other runs of the kit, from the open on.
class FileInBlocks {
public:
    // Opens the file at `path` with File::open_to_replace; one larger than `max_size` fails with
    // std::errc::file_too_large.
    [[nodiscard]] std::error_code open(const std::string& path, std::uint64_t max_size);

    // As the open found it, before a byte was read.
    [[nodiscard]] const FileStatus& status() const { return status_; }
    [[nodiscard]] std::uint64_t size() const { return size_; }
    [[nodiscard]] std::uint64_t position() const { return position_; }

    // The next `count` bytes (at most those left), as read_blocks reads them.
    [[nodiscard]] std::error_code read(std::uint64_t count, std::span<std::uint8_t> buffer, const TakeBlock& take);
    // Whether the file is still as it was opened, after the reading: changed_meanwhile() when not.
    [[nodiscard]] std::error_code check_unchanged() const;
    // The open file, held until the result replaces it (ReplacementFile::commit lets go of it).
    [[nodiscard]] File& held() { return file_; }

private:
    File file_;
    FileStatus status_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace kit

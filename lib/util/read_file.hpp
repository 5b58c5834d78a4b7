#pragma once

#include "util/file.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// Gives back the memory that read_file took for a file's contents.
struct FreeFileBytes {
    std::size_t mapped_size = 0;  // of memory mapped for them, or 0 for memory from malloc
    void operator()(std::uint8_t* bytes) const;
};

// A whole file's contents, held once in memory.
struct FileData {
    std::unique_ptr<std::uint8_t[], FreeFileBytes> bytes;
    std::size_t size = 0;
    // Of the file that was read, taken from it as it was opened, before a byte of it was read: what a
    // replacement of it checks again.
    FileStatus status;

    [[nodiscard]] std::span<std::uint8_t> span() { return {bytes.get(), size}; }
    [[nodiscard]] std::span<const std::uint8_t> span() const { return {bytes.get(), size}; }
};

// Reads the whole file at `path`, never more than the size it had when
// opened: a file that shrinks meanwhile fails with std::errc::io_error. A
// file larger than `max_size` fails with std::errc::file_too_large before any
// memory is taken, memory that cannot be had with std::errc::not_enough_memory,
// anything else with the OS error. With `held`, the file is one the run is to replace: it is opened with
// File::open_to_replace and left open, and locked, in `held`.
[[nodiscard]] std::error_code read_file(const std::string& path, std::uint64_t max_size, FileData& data,
                                        File* held = nullptr);

}  // namespace kit

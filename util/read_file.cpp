#include "util/read_file.hpp"

#include "util/file.hpp"

#include <new>

namespace kit {

std::error_code read_file(const std::string& path, std::uint64_t max_size, FileData& data) {
    std::error_code error;
    File file = File::open_read(path, error);
    if (error) return error;
    FileStatus status;
    if ((error = file.status(status))) return error;
    if (status.size > max_size) return std::make_error_code(std::errc::file_too_large);
    FileData read;
    read.size = static_cast<std::size_t>(status.size);
    try {
        // Left uninitialised: the read fills every byte, and zeroing would cost a pass over the data.
        read.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(read.size);
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    if ((error = file.read_exact(read.span()))) return error;
    data = std::move(read);
    return {};
}

}  // namespace kit

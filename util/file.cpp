/*
 * Builds an exact read and a size check on File's basic calls.
 */
#include "util/file.hpp"

namespace kit {

std::error_code File::read_exact(std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        std::size_t count = 0;
        if (auto error = read_some(buffer, count)) return error;
        // The file ended before the buffer was full; read_some itself counts that as success.
        if (count == 0) return std::make_error_code(std::errc::io_error);
        buffer = buffer.subspan(count);
    }
    return {};
}

std::error_code File::check_size(std::uint64_t size) const {
    FileStatus now;
    if (std::error_code error = status(now)) return error;
    return now.size == size ? std::error_code{} : std::make_error_code(std::errc::io_error);
}

}  // namespace kit

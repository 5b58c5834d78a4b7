#include "util/file.hpp"

namespace kit {

std::error_code File::read_exact(std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        std::size_t count = 0;
        if (auto error = read_some(buffer, count)) return error;
        if (count == 0) return std::make_error_code(std::errc::io_error);
        buffer = buffer.subspan(count);
    }
    return {};
}

}  // namespace kit

/*
 * Reads a stretch of a file block by block at explicit offsets, stopping at the first error;
 * blocks taken before it stay taken.
 */
#include "kitrepack/file_range.hpp"

#include <algorithm>

namespace kit {

std::error_code read_range(const File& file, std::uint64_t offset, std::uint64_t count,
                           std::span<std::uint8_t> buffer, const TakeBlock& take) {
    while (count > 0) {
        // 250 bytes through a buffer of 100 come as 100, 100 and 50. The buffer must not be empty,
        // or count would never fall.
        const auto block = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size())));
        if (auto error = file.read_exact_at(block, offset)) return error;
        take(block);
        offset += block.size();
        count -= block.size();
    }
    return {};
}

}  // namespace kit

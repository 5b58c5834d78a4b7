#pragma once

#include "util/file.hpp"

#include <cstdint>
#include <vector>
#include <system_error>

namespace kit {

// The signatures of a container as find_piece finds them: where each one stands, in order, each the start
// of a piece that ends where the next one starts.
struct SignatureCount {
    std::vector<std::uint64_t> starts;
};

// Finds the signatures in the first `size` bytes of `file`, read through small buffers. On Linux a large file is
// read in parts at once (util/parts_at_once), and leaves the file's position where it was. A file that
// ends first fails with std::errc::io_error.
[[nodiscard]] std::error_code count_signatures(File& file, std::uint64_t size, SignatureCount& count);

}  // namespace kit

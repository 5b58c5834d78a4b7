#pragma once

#include "join/part_file.hpp"
#include "util/file.hpp"
#include "util/refusal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace kit {

// The bytes a part held in the file the run rebuilds: `size` bytes from `offset` of `file`.
struct OldPart {
    const File* file = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Reads `old` whole into `bytes`.
[[nodiscard]] std::error_code read_old_part(const OldPart& old, std::vector<std::uint8_t>& bytes);

// What reading a part into the result found.
struct PartRead {
    std::optional<Refusal> refusal;  // read_part's for the part
    std::error_code old_error;       // the failure to read the old bytes it is compared with
    bool changed = false;            // its bytes are not the old part's, or there is none
};

// Reads parts into a result, telling each one that changed from the bytes it held in the file rebuilt: only such a
// part is tested as a stream, and the test needs its bytes whole. A part held whole costs its size in memory, one
// part at a time; the joiner streams every other part through its buffer and holds none.
class PartReader {
public:
    explicit PartReader(std::span<std::uint8_t> buffer) : buffer_(buffer) {}

    // Reads the part at `path` as read_part does, handing each block to `take`. A part of the old part's size is
    // compared with it block by block on the way. When the part changed and `keep` is given, *keep holds its bytes:
    // gathered on the way when the sizes differ, read again when the change showed only in the comparison.
    [[nodiscard]] PartRead read(const std::string& path, const FileStatus& seen, const std::optional<OldPart>& old,
                                const TakeBlock& take, std::vector<std::uint8_t>* keep = nullptr);

    // Reads the part at `path` whole into `bytes`, as read_part does.
    [[nodiscard]] std::optional<Refusal> read_whole(const std::string& path, const FileStatus& seen,
                                                    std::vector<std::uint8_t>& bytes);

private:
    std::span<std::uint8_t> buffer_;
    std::optional<BlockBuffer> old_block_;  // taken on the first comparison
};

}  // namespace kit

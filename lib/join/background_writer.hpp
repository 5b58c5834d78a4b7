#pragma once

#include "util/file_blocks.hpp"
#include "util/file_writer_thread.hpp"
#include "util/result_file.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace kit {

// Writes a result to its file on a thread of its own once it is large, while the parts after go on being read and
// checked: the writes into fresh pages cost about as much as the reads. The bytes are copied into blocks of its own,
// so that the caller may reuse its buffer at once; several wait to be written while the next fills, so that neither
// side waits on the other for each block. Until the result passes `threaded_from`, and where no thread can be
// started, each write is made at once, as the caller made it. A failure is kept, the bytes after it are dropped, and
// finish() gives the first.
class BackgroundWriter {
public:
    // The size from which the thread pays for itself; the results of small runs are written as they come.
    static constexpr std::uint64_t threaded_from = std::uint64_t{8} << 20;

    explicit BackgroundWriter(ResultFile& file) : file_(file) {}

    void write(std::span<const std::uint8_t> bytes);
    // Waits until every byte written is in the file, or one write failed: the first failure.
    [[nodiscard]] std::error_code finish();

private:
    static constexpr std::size_t block_count = 4;

    void hand_over();  // the block being filled

    ResultFile& file_;
    std::uint64_t written_ = 0;  // bytes taken by write(), of all
    std::error_code error_;
    std::vector<BlockBuffer> blocks_;  // block_count of them, made only for a thread
    std::size_t filling_ = 0;  // the block being filled
    std::size_t filled_ = 0;  // bytes in it
    std::optional<FileWriterThread> writer_;  // last, so that it stops before the blocks go
};

}  // namespace kit

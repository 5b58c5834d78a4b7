#pragma once

#include "util/file_blocks.hpp"
#include "util/result_file.hpp"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace kit {

// Writes a result to its file on a thread of its own once it is large, while the parts after go on being read and
// checked: the writes into fresh pages cost about as much as the reads. The bytes are copied into blocks of its own,
// so that the caller may reuse its buffer at once, and the blocks go out in the order written. Until the result
// passes `threaded_from`, and where no thread can be started, each write is made at once, as the caller made it.
// A failure is kept, the bytes after it are dropped, and finish() gives the first.
class BackgroundWriter {
public:
    // The size from which the thread pays for itself; the results of small runs are written as they come.
    static constexpr std::uint64_t threaded_from = std::uint64_t{8} << 20;

    explicit BackgroundWriter(ResultFile& file) : file_(file) {}
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();  // waits for the writes handed over

    void write(std::span<const std::uint8_t> bytes);
    // Waits until every byte written is in the file, or one write failed: the first failure.
    [[nodiscard]] std::error_code finish();

private:
    // Enough blocks that the writer rarely waits for the reader, or the reader for it.
    static constexpr std::size_t block_count = 4;

    void start();
    void hand_over();  // the block being filled
    void write_handed_over();
    void stop();

    ResultFile& file_;
    std::uint64_t written_ = 0;  // bytes taken by write(), of all
    bool started_ = false;  // whether a thread was asked for
    std::vector<BlockBuffer> blocks_;  // block_count of them, made only for a thread
    std::size_t filled_ = 0;  // bytes in the block being filled, blocks_[handed_ % block_count]

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<std::size_t, block_count> sizes_{};  // of each block handed over
    std::uint64_t handed_ = 0;  // blocks handed over, of all
    std::uint64_t done_ = 0;  // blocks the writer is done with
    bool stopping_ = false;
    std::error_code error_;
    std::thread writer_;
};

}  // namespace kit

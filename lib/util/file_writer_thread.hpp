#pragma once

#include "util/file.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

namespace kit {

// Writes to a file on a thread of its own while the caller goes on making what comes next: writing a large result
// into fresh pages costs about as much as making it. Each write hands its bytes over as they are, which the caller
// keeps as they are until `most_waiting` more writes have returned (or `finish` has): a write waits while that many
// are handed over and not yet written. A write reports a failure of one before it; `finish` waits for the last and
// reports the first failure of all. Without a thread of its own it writes the bytes itself.
class FileWriterThread {
public:
    explicit FileWriterThread(File& file, std::size_t most_waiting = 1);
    FileWriterThread(const FileWriterThread&) = delete;
    FileWriterThread& operator=(const FileWriterThread&) = delete;
    ~FileWriterThread();  // waits for the bytes handed over

    [[nodiscard]] std::error_code write(std::span<const std::uint8_t> bytes);
    [[nodiscard]] std::error_code finish();
    // Whether it writes on a thread of its own.
    [[nodiscard]] bool threaded() const { return writer_.joinable(); }

private:
    void write_handed_over();
    void stop();

    File& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t most_waiting_;
    std::deque<std::span<const std::uint8_t>> handed_over_;  // what the writer is to write, the first being written
    bool stopping_ = false;
    std::error_code error_;
    std::thread writer_;
};

}  // namespace kit

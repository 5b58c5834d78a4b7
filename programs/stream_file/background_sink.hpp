#pragma once

#include "lzss/decode_lzss.hpp"
#include "util/file.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kit {

// A sink that writes to a file on a thread of its own while the decoding
// goes on: writing a large output costs about as much as decoding it. Each
// write hands its bytes over as they are, once the writer is done with the
// ones before, which the decoder keeps as they are until then. A write
// reports a failure of the one before it; `finish` waits for the last and
// reports the first failure of all. Without a thread of its own it writes
// the bytes itself.
class BackgroundSink final : public ByteSink {
public:
    explicit BackgroundSink(File& file);
    BackgroundSink(const BackgroundSink&) = delete;
    BackgroundSink& operator=(const BackgroundSink&) = delete;
    ~BackgroundSink();

    std::error_code write(std::span<const std::uint8_t> bytes) override;
    std::error_code finish() override;

private:
    void write_handed_over();
    void stop();

    File& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::span<const std::uint8_t> handed_over_;  // what the writer is to write; nothing when it waits
    bool stopping_ = false;
    std::error_code error_;
    std::thread writer_;
};

}  // namespace kit

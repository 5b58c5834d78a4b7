#pragma once

#include "lzss/decode_lzss.hpp"
#include "util/file.hpp"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kit {

// A sink that writes to a file on a thread of its own while the decoding
// goes on: writing a large output costs about as much as decoding it. The
// bytes are gathered into blocks, one written while the next fills. A write
// reports a failure of any earlier block; `finish` writes the rest, waits
// for it, and reports the first failure of all. Without a thread of its own
// it writes each block itself.
class BackgroundSink final : public ByteSink {
public:
    explicit BackgroundSink(File& file);
    BackgroundSink(const BackgroundSink&) = delete;
    BackgroundSink& operator=(const BackgroundSink&) = delete;
    ~BackgroundSink();

    std::error_code write(std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::error_code finish();

private:
    static constexpr std::size_t block = 1 << 20;
    using Block = std::array<std::uint8_t, block>;

    void write_blocks();
    // Gives the block being filled to the writer, once it has written the other.
    std::error_code hand_over();
    void stop();

    File& file_;
    std::array<std::unique_ptr<Block>, 2> blocks_;
    unsigned filling_ = 0;   // the block that write() fills
    std::size_t filled_ = 0;  // its bytes so far
    std::mutex mutex_;
    std::condition_variable changed_;
    std::span<const std::uint8_t> handed_over_;  // what the writer is to write; nothing when it waits
    bool stopping_ = false;
    std::error_code error_;
    std::thread writer_;
};

}  // namespace kit

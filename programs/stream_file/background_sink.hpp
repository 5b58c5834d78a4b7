#pragma once

#include "lzss/decode_lzss.hpp"
#include "util/file.hpp"
#include "util/file_writer_thread.hpp"

#include <cstdint>
#include <span>
#include <system_error>

namespace kit {

// A sink that writes a large output to its file on a thread of its own while the decoding goes on. The decoder
// keeps the bytes of a write as they are until the next write returns, as the writer needs them.
class BackgroundSink final : public ByteSink {
public:
    explicit BackgroundSink(File& file) : writer_(file) {}

    std::error_code write(std::span<const std::uint8_t> bytes) override { return writer_.write(bytes); }
    std::error_code finish() override { return writer_.finish(); }

private:
    FileWriterThread writer_;
};

}  // namespace kit

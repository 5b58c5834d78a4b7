#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kit {

// The 4096-byte history of the decoder, kept as the tail of a linear output
// buffer: a reference is then a plain distance back, whatever the addressing,
// and the produced bytes leave in large writes. Starts as 4096 zero bytes.
class LzssWindow {
public:
    static constexpr std::size_t history = 4096;
    static constexpr std::size_t chunk = 256 * 1024;
    // A whole group (eight references of 18 bytes) fits behind a full chunk,
    // and a copy may overrun by a block of 16.
    static constexpr std::size_t slack = 8 * 18 + 16;

    [[nodiscard]] bool full() const { return position_ >= history + chunk; }
    [[nodiscard]] std::span<const std::uint8_t> pending() const {
        return {buffer_.data() + flushed_, position_ - flushed_};
    }
    // Bytes stored since the start, for the write position of the ring.
    [[nodiscard]] std::uint64_t produced() const { return moved_ + position_ - history; }

    // Keeps the last 4096 bytes as the history of what comes next.
    void drop_pending() {
        std::memmove(buffer_.data(), buffer_.data() + position_ - history, history);
        moved_ += position_ - history;
        position_ = flushed_ = history;
    }

    void put(std::uint8_t byte) { buffer_[position_++] = byte; }

    // Copies `length` (3 to 18) bytes from `distance` (1 to 4096) back, byte
    // by byte in effect, so that a source overlapping the bytes written
    // repeats them.
    void copy(std::size_t distance, std::size_t length) {
        std::uint8_t* target = buffer_.data() + position_;
        const std::uint8_t* source = target - distance;
        if (distance >= 16) {
            // The second block may take bytes beyond the reference; they are rewritten before anything reads them.
            std::memcpy(target, source, 16);
            if (length > 16) std::memcpy(target + 16, source + 16, 2);
        } else {
            for (std::size_t i = 0; i < length; ++i) target[i] = source[i];
        }
        position_ += length;
    }

private:
    std::array<std::uint8_t, history + chunk + slack> buffer_{};
    std::size_t position_ = history;
    std::size_t flushed_ = history;
    std::uint64_t moved_ = 0;
};

}  // namespace kit

#pragma once

#include "lzss/lzss_format.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace kit {

// Copies a reference from `distance` (1 to 4096) back, as a copy byte by byte
// would: where the source overlaps the target, the bytes just written repeat.
// It writes copy_extent bytes whatever the reference's length (3 to 18); those
// beyond it lie ahead of the write position and are rewritten before anything
// reads them, since every source lies behind it.
inline constexpr std::size_t copy_extent = 32;

// A source less than 16 bytes back, which a block of 16 would overlap.
inline void copy_back_near(std::uint8_t* target, std::size_t distance) {
    const std::uint8_t* source = target - distance;
    if (distance == 1) {
        std::memset(target, *source, copy_extent);  // a run of the last byte
        return;
    }
    std::size_t done = 0;
    if (distance < 8) {
        for (; done < 8; ++done) target[done] = source[done];
        // The bytes repeat every `distance`, so the smallest multiple of it from 8 up serves as well, and lies
        // far enough back that a block of eight never reads what it writes.
        static constexpr std::uint8_t wider[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        source = target - wider[distance];
    }
    for (; done < copy_extent; done += 8) std::memcpy(target + done, source + done, 8);
}

inline void copy_back(std::uint8_t* target, std::size_t distance) {
    if (distance < 16) [[unlikely]] {
        copy_back_near(target, distance);
        return;
    }
    // The second block may read what the first wrote, as a copy byte by byte would.
    std::memcpy(target, target - distance, 16);
    std::memcpy(target + 16, target + 16 - distance, 16);
}

// The 4096-byte history of the decoder, kept as the tail of a linear output
// buffer: a reference is then a plain distance back, whatever the addressing,
// and the produced bytes leave in large writes. Starts as 4096 zero bytes.
// There are two buffers, the one being filled and the one whose chunk was
// written last, so that a sink may still be writing that chunk out while the
// next one is decoded.
class LzssWindow {
public:
    static constexpr std::size_t history = lzss_history;
    // A group that starts just before the end of a chunk writes up to eight references of 18 bytes behind
    // it, the last of which may write copy_extent bytes.
    static constexpr std::size_t slack = (lzss_group_items - 1) * lzss_max_length + copy_extent;

    // `chunk`: how many bytes leave in one write. Only the history is zeroed: the rest is written before it
    // is read, and a short output touches only the pages it fills; the second buffer is taken only once the
    // first chunk has left.
    explicit LzssWindow(std::size_t chunk) : chunk_(chunk), filling_(new_buffer()) {
        std::memset(filling_.get(), 0, history);
    }

    [[nodiscard]] bool full() const { return position_ >= history + chunk_; }
    [[nodiscard]] std::span<const std::uint8_t> pending() const {
        return {filling_.get() + flushed_, position_ - flushed_};
    }
    // Bytes stored since the start, for the write position of the ring.
    [[nodiscard]] std::uint64_t produced() const { return moved_ + position_ - history; }

    // Goes on in the other buffer, its history the last 4096 bytes of this one, which stays as it is until the
    // next call.
    void drop_pending() {
        if (!written_) written_ = new_buffer();
        std::memcpy(written_.get(), filling_.get() + position_ - history, history);
        std::swap(filling_, written_);
        moved_ += position_ - history;
        position_ = flushed_ = history;
    }

    // For decoding in place: where the next byte goes, and how far groups may start from there: up to the
    // end of the chunk, and not once `original_size` bytes are produced.
    [[nodiscard]] std::uint8_t* next() { return filling_.get() + position_; }
    [[nodiscard]] const std::uint8_t* group_limit(std::uint64_t original_size) {
        const std::uint64_t wanted = original_size - std::min<std::uint64_t>(original_size, produced());
        return filling_.get() + std::min<std::uint64_t>(history + chunk_, position_ + wanted);
    }
    // Every byte before `next` has been stored.
    void advance_to(const std::uint8_t* next) { position_ = static_cast<std::size_t>(next - filling_.get()); }

    void put(std::uint8_t byte) { filling_[position_++] = byte; }

    void copy(std::size_t distance, std::size_t length) {
        copy_back(filling_.get() + position_, distance);
        position_ += length;
    }

private:
    using Buffer = std::unique_ptr<std::uint8_t[]>;
    [[nodiscard]] Buffer new_buffer() const {
        return std::make_unique_for_overwrite<std::uint8_t[]>(history + chunk_ + slack);
    }

    std::size_t chunk_;
    Buffer filling_;
    Buffer written_;
    std::size_t position_ = history;
    std::size_t flushed_ = history;
    std::uint64_t moved_ = 0;
};

}  // namespace kit

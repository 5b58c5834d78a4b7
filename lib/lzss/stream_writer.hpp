#pragma once

#include "lzss/decode_lzss.hpp"
#include "lzss/lzss_format.hpp"
#include "lzss/reference_field.hpp"

#include <array>
#include <cstdint>
#include <system_error>
#include <vector>

namespace kit {

// Puts items into groups of eight behind their flag byte and hands the
// stream to a sink in large chunks. A write that fails is kept and ends the
// writing; the decoder ends where the stream does, so the last group needs
// no more items than it has.
class StreamWriter {
public:
    explicit StreamWriter(ByteSink& sink) : sink_(sink) { buffer_.reserve(chunk + group_bytes); }

    void literal(std::uint8_t byte) {
        group_[0] = static_cast<std::uint8_t>(group_[0] | 1u << items_);
        group_[size_++] = byte;
        end_item();
    }
    void reference(std::uint8_t low, std::uint8_t high) {
        group_[size_++] = low;
        group_[size_++] = high;
        end_item();
    }
    // The items of the open group so far, and its flag bits.
    [[nodiscard]] unsigned open_items() const { return items_; }

    // Writes what is left; `unused_flags` fills the flag bits that no item of the last group takes.
    [[nodiscard]] std::error_code finish(std::uint8_t unused_flags = 0) {
        if (items_ > 0) {
            group_[0] = static_cast<std::uint8_t>(group_[0] | (unused_flags & (0xFFu << items_)));
            buffer_.insert(buffer_.end(), group_.begin(), group_.begin() + size_);
        }
        flush();
        return error_;
    }

private:
    static constexpr std::size_t group_bytes = lzss_max_group_bytes;
    static constexpr std::size_t chunk = 256 * 1024;

    void end_item() {
        if (++items_ < lzss_group_items) return;
        buffer_.insert(buffer_.end(), group_.begin(), group_.begin() + size_);
        group_[0] = 0;
        size_ = 1;
        items_ = 0;
        if (buffer_.size() >= chunk) flush();
    }
    void flush() {
        if (!error_) error_ = sink_.write(buffer_);
        buffer_.clear();
    }

    ByteSink& sink_;
    std::vector<std::uint8_t> buffer_;
    std::array<std::uint8_t, group_bytes> group_{};
    std::size_t size_ = 1;
    unsigned items_ = 0;
    std::error_code error_;
};

}  // namespace kit

#include "lzss/decode_lzss.hpp"

#include "lzss/lzss_window.hpp"

#include <algorithm>
#include <array>
#include <memory>

namespace kit {
namespace {

// The most stream bytes one group can take: its flag byte and eight references.
constexpr std::size_t max_group = 1 + 8 * 2;

// The compressed stream, read in large blocks but never beyond its size.
class StreamReader {
public:
    StreamReader(ByteSource& source, std::uint32_t size) : source_(source), unread_(size) {}

    // Makes at least a whole group available, or everything that is left.
    [[nodiscard]] std::error_code refill() {
        if (available() >= max_group || unread_ == 0) return {};
        std::copy(next_, end_, buffer_.begin());
        end_ = buffer_.data() + available();
        next_ = buffer_.data();
        while (available() < max_group && unread_ > 0) {
            std::size_t room = std::min<std::uint64_t>(buffer_.size() - available(), unread_);
            std::size_t count = 0;
            if (auto error = source_.read({end_, room}, count)) return error;
            if (count == 0) return std::make_error_code(std::errc::io_error);
            end_ += count;
            unread_ -= count;
        }
        return {};
    }

    // What is left of the stream in the buffer; all of it once unread() is 0.
    [[nodiscard]] std::size_t available() const { return static_cast<std::size_t>(end_ - next_); }
    [[nodiscard]] std::uint64_t unread() const { return unread_; }
    std::uint8_t take() { return *next_++; }

private:
    ByteSource& source_;
    std::uint64_t unread_;
    std::array<std::uint8_t, 256 * 1024> buffer_{};
    std::uint8_t* next_ = buffer_.data();
    std::uint8_t* end_ = buffer_.data();
};

template <LzssAddressing addressing>
std::size_t distance_of(std::uint8_t b0, std::uint8_t b1, std::uint64_t produced) {
    const std::size_t field = b0 | (std::size_t{b1} & 0xF0) << 4;
    if constexpr (addressing == LzssAddressing::Relative) {
        // The source is field + 1 positions back; 4096 back is the write position itself.
        return field + 1;
    } else {
        // Source and write position advance together, so the distance holds for the whole reference.
        const std::size_t position = (0xFEE + produced) & 0xFFF;
        return ((position - field - 1) & 0xFFF) + 1;
    }
}

template <LzssAddressing addressing>
void decode_reference(LzssWindow& window, std::uint8_t b0, std::uint8_t b1) {
    window.copy(distance_of<addressing>(b0, b1, window.produced()), (b1 & 0x0Fu) + 3u);
}

// One group with every item wholly in the buffer: no end can come inside it.
template <LzssAddressing addressing>
void decode_whole_group(StreamReader& stream, LzssWindow& window) {
    unsigned flags = stream.take();
    for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
            window.put(stream.take());
        } else {
            std::uint8_t b0 = stream.take();
            decode_reference<addressing>(window, b0, stream.take());
        }
    }
}

// A group near the end of the stream. The decoding ends after the item that
// consumes the last byte, or before an item the stream does not wholly hold;
// returns whether it has.
template <LzssAddressing addressing>
bool decode_last_group(StreamReader& stream, LzssWindow& window) {
    unsigned flags = stream.take();
    for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
            if (stream.available() < 1) return true;
            window.put(stream.take());
        } else {
            if (stream.available() < 2) return true;
            std::uint8_t b0 = stream.take();
            decode_reference<addressing>(window, b0, stream.take());
        }
        if (stream.available() == 0) return true;
    }
    return false;
}

template <LzssAddressing addressing>
LzssResult decode(ByteSource& input, std::uint32_t compressed_size, ByteSink& output, std::uint32_t original_size) {
    auto window = std::make_unique<LzssWindow>();
    auto stream = std::make_unique<StreamReader>(input, compressed_size);
    LzssResult result;
    auto flush = [&] {
        result.write_error = output.write(window->pending());
        window->drop_pending();
        return !result.write_error;
    };
    while (window->produced() < original_size) {
        if ((result.read_error = stream->refill())) break;
        if (stream->available() == 0) break;
        if (stream->available() >= max_group) {
            decode_whole_group<addressing>(*stream, *window);
        } else if (decode_last_group<addressing>(*stream, *window)) {
            break;
        }
        if (window->full() && !flush()) break;
    }
    if (!result.write_error) flush();
    result.produced = window->produced();
    return result;
}

}  // namespace

LzssResult decode_lzss(ByteSource& input, std::uint32_t compressed_size, ByteSink& output,
                       std::uint32_t original_size, LzssAddressing addressing) {
    return addressing == LzssAddressing::Relative
               ? decode<LzssAddressing::Relative>(input, compressed_size, output, original_size)
               : decode<LzssAddressing::Absolute>(input, compressed_size, output, original_size);
}

}  // namespace kit

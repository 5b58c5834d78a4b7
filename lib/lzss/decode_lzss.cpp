#include "lzss/decode_lzss.hpp"

#include "lzss/lzss_format.hpp"
#include "lzss/lzss_window.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace kit {
namespace {

// The window's chunk, the bytes that leave in one write: small enough that a
// program run once per small file touches few fresh pages, and that the chunk
// is still in the cache when it is written (larger ones made neither one file
// nor a batch faster); and for a large output large enough that a sink that
// writes it out meanwhile takes few turns with the decoding.
constexpr std::size_t small_chunk = 64 * 1024;
constexpr std::size_t large_chunk = 1024 * 1024;
constexpr std::uint64_t large_output = 8 << 20;

// The compressed stream, read in large blocks but never beyond its size.
class StreamReader {
public:
    StreamReader(ByteSource& source, std::uint32_t size) : source_(source), size_(size), unread_(size) {}

    // Makes at least a whole group available, or everything that is left.
    [[nodiscard]] std::error_code refill() {
        if (available() >= lzss_max_group_bytes || unread_ == 0) return {};
        std::copy(next_, end_, buffer_.begin());
        end_ = buffer_.data() + available();
        next_ = buffer_.data();
        while (available() < lzss_max_group_bytes && unread_ > 0) {
            std::size_t room = std::min<std::uint64_t>(block - available(), unread_);
            std::size_t count = 0;
            if (auto error = source_.read({end_, room}, count)) return error;
            if (count == 0) return std::make_error_code(std::errc::io_error);
            end_ += count;
            unread_ -= count;
        }
        return {};
    }

    // What is left of the stream in the buffer; all of it once nothing is unread.
    [[nodiscard]] std::size_t available() const { return static_cast<std::size_t>(end_ - next_); }
    std::uint8_t take() { return *next_++; }
    [[nodiscard]] std::uint64_t taken() const { return size_ - unread_ - available(); }

    // For decoding in place: the buffered bytes, of which those before `next` are taken.
    [[nodiscard]] const std::uint8_t* next() const { return next_; }
    [[nodiscard]] const std::uint8_t* end() const { return end_; }
    void advance_to(const std::uint8_t* next) { next_ += next - next_; }

private:
    // As the window's small chunk: a small file's program touches few fresh pages.
    static constexpr std::size_t block = 64 * 1024;
    ByteSource& source_;
    std::uint64_t size_;
    std::uint64_t unread_;
    // Eight bytes of padding, which a run of literals at the end of the buffer may read. Left uninitialised, so
    // that a short stream touches only the pages it fills.
    std::array<std::uint8_t, block + 8> buffer_;
    std::uint8_t* next_ = buffer_.data();
    std::uint8_t* end_ = buffer_.data();
};

// The distance back to a reference's source, given any count congruent to
// the write position modulo 4096 (only the Absolute addressing uses it).
template <LzssAddressing addressing>
std::size_t distance_of(std::uint8_t b0, std::uint8_t b1, std::size_t position) {
    const std::size_t field = b0 | (std::size_t{b1} & 0xF0) << 4;
    if constexpr (addressing == LzssAddressing::Relative) {
        // The source is field + 1 positions back; 4096 back is the write position itself.
        return field + 1;
    } else {
        // Source and write position advance together, so the distance holds for the whole reference.
        return ((position - field - 1) & lzss_window_mask) + 1;
    }
}

// The write position in the ring, which starts at 0xFEE for the Absolute addressing.
std::size_t ring_position(std::uint64_t produced) {
    return static_cast<std::size_t>((lzss_absolute_start + produced) & lzss_window_mask);
}

template <LzssAddressing addressing>
void decode_reference(LzssWindow& window, std::uint8_t b0, std::uint8_t b1) {
    window.copy(distance_of<addressing>(b0, b1, ring_position(window.produced())), (b1 & 0x0Fu) + lzss_min_length);
}

// Copies a run of up to eight literals with one fixed move. The bytes beyond
// the run lie ahead of both positions: those read are in the stream buffer's
// padding at worst, and those written are rewritten before anything reads them.
void copy_literals(std::uint8_t*& out, const std::uint8_t*& in, unsigned count) {
    std::memcpy(out, in, 8);
    out += count;
    in += count;
}

// Groups with every item wholly in the buffer, so that no end can come inside
// one, for as long as the buffer holds a whole group and the window may start
// one. A group is taken as the runs of literals between its references, which
// its flag byte shows at once. It works on local copies of both positions: a
// byte store may alias any object, so positions kept in the reader and the
// window would be stored and loaded again around every byte.
template <LzssAddressing addressing>
void decode_whole_groups(StreamReader& stream, LzssWindow& window, std::uint32_t original_size) {
    const std::uint8_t* in = stream.next();
    const std::uint8_t* const in_end = stream.end();
    std::uint8_t* out = window.next();
    // out minus this is congruent to the ring's write position.
    const std::uintptr_t ring_origin = reinterpret_cast<std::uintptr_t>(out) - ring_position(window.produced());
    const std::uint8_t* const out_limit = window.group_limit(original_size);
    while (static_cast<std::size_t>(in_end - in) >= lzss_max_group_bytes && out < out_limit) {
        unsigned references = ~unsigned{*in++} & 0xFFu;
        unsigned item = 0;
        for (; references != 0; references &= references - 1) {
            const auto at = static_cast<unsigned>(std::countr_zero(references));
            copy_literals(out, in, at - item);
            item = at + 1;
            const std::uint8_t b0 = in[0];
            const std::uint8_t b1 = in[1];
            in += 2;
            copy_back(out, distance_of<addressing>(b0, b1, reinterpret_cast<std::uintptr_t>(out) - ring_origin));
            out += (b1 & 0x0Fu) + lzss_min_length;
        }
        copy_literals(out, in, lzss_group_items - item);
    }
    stream.advance_to(in);
    window.advance_to(out);
}

enum class GroupEnd {
    whole,          // all eight items: the decoding goes on
    stream_end,     // the item before consumed the last stream byte
    cut,            // the stream ends inside the next item
    original_size,  // the output has reached where the decoding is to stop
};

// A group item by item, near the end of the stream or of the output: the
// decoding ends after the item that consumes the last byte or makes the
// output reach `stop_at`, or before an item the stream does not wholly hold.
template <LzssAddressing addressing>
GroupEnd decode_last_group(StreamReader& stream, LzssWindow& window, std::uint64_t stop_at) {
    unsigned flags = stream.take();
    for (std::size_t item = 0; item < lzss_group_items; ++item, flags >>= 1) {
        if (flags & 1) {
            if (stream.available() < 1) return GroupEnd::cut;
            window.put(stream.take());
        } else {
            if (stream.available() < 2) return GroupEnd::cut;
            std::uint8_t b0 = stream.take();
            decode_reference<addressing>(window, b0, stream.take());
        }
        if (stream.available() == 0) return GroupEnd::stream_end;
        if (window.produced() >= stop_at) return GroupEnd::original_size;
    }
    return GroupEnd::whole;
}

template <LzssAddressing addressing>
LzssResult decode(ByteSource& input, std::uint32_t compressed_size, ByteSink& output, std::uint32_t original_size,
                  LzssStop stop) {
    const bool item_stop = stop == LzssStop::Item;
    const std::uint64_t stop_at = item_stop ? original_size : UINT64_MAX;
    // Whole groups run only where none of them can pass the item the decoding is to stop after.
    const std::uint32_t whole_groups_below =
        item_stop ? original_size - std::min<std::uint32_t>(original_size, lzss_max_group_output) : original_size;
    auto window = std::make_unique<LzssWindow>(original_size >= large_output ? large_chunk : small_chunk);
    auto stream = std::make_unique<StreamReader>(input, compressed_size);
    LzssResult result;
    while (window->produced() < original_size) {
        if ((result.read_error = stream->refill())) break;
        if (stream->available() == 0) break;
        if (stream->available() >= lzss_max_group_bytes && window->produced() < whole_groups_below) {
            decode_whole_groups<addressing>(*stream, *window, whole_groups_below);
        } else if (const GroupEnd end = decode_last_group<addressing>(*stream, *window, stop_at);
                   end != GroupEnd::whole) {
            result.cut = end == GroupEnd::cut;
            break;
        }
        if (window->full()) {
            if ((result.write_error = output.write(window->pending()))) break;
            window->drop_pending();
        }
    }
    if (!result.write_error) result.write_error = output.write(window->pending());
    // The window's last chunks go only once the sink is done with them.
    if (const std::error_code error = output.finish(); !result.write_error) result.write_error = error;
    result.produced = window->produced();
    result.consumed = stream->taken();
    return result;
}

}  // namespace

LzssResult decode_lzss(ByteSource& input, std::uint32_t compressed_size, ByteSink& output,
                       std::uint32_t original_size, LzssAddressing addressing, LzssStop stop) {
    return addressing == LzssAddressing::Relative
               ? decode<LzssAddressing::Relative>(input, compressed_size, output, original_size, stop)
               : decode<LzssAddressing::Absolute>(input, compressed_size, output, original_size, stop);
}

}  // namespace kit

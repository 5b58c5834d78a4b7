#include "stream_form/stream_test.hpp"

#include "lzss/lzss_format.hpp"
#include "lzss/memory_stream.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace kit {
namespace {

// A test wants to know how the decoding ends, not what it makes.
class DiscardSink final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t>) override { return {}; }
};

// The most bytes that can follow a stream as its padding.
constexpr std::size_t most_padding = sector_size - 1;

// A source that keeps the last bytes it handed out, as many as padding can be: the decoder reads ahead of
// what it takes, and once it is done the bytes it read but did not take are looked at once more.
class TailKeepingSource final : public ByteSource {
public:
    explicit TailKeepingSource(ByteSource& source) : source_(source) {}

    std::error_code read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        const std::error_code error = source_.read(buffer, count);
        if (error) return error;
        const std::size_t kept = std::min(kept_, most_padding - std::min(count, most_padding));
        std::memmove(tail_.data(), tail_.data() + kept_ - kept, kept);
        const std::size_t added = std::min(count, most_padding);
        std::memcpy(tail_.data() + kept, buffer.data() + count - added, added);
        kept_ = kept + added;
        handed_out_ += count;
        return {};
    }

    [[nodiscard]] std::uint64_t handed_out() const { return handed_out_; }
    // The last `count` bytes handed out; `count` is at most the padding there can be.
    [[nodiscard]] std::span<const std::uint8_t> last(std::size_t count) const {
        return std::span(tail_).first(kept_).last(count);
    }

private:
    ByteSource& source_;
    std::array<std::uint8_t, most_padding> tail_{};
    std::size_t kept_ = 0;
    std::uint64_t handed_out_ = 0;
};

bool all_zero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Whether the `rest` stream bytes after those the decoding took are zero padding that brings the whole file,
// `file_size` bytes, to a sector boundary; what of them `source` has not handed out yet is read here.
bool is_padding(TailKeepingSource& source, std::uint64_t rest, std::uint64_t compressed_size, std::uint64_t file_size,
                std::error_code& read_error) {
    if (rest >= sector_size || file_size % sector_size != 0) return false;
    const std::uint64_t read_ahead = source.handed_out() - (compressed_size - rest);
    if (!all_zero(source.last(static_cast<std::size_t>(read_ahead)))) return false;
    std::array<std::uint8_t, most_padding> unread{};
    for (std::size_t left = static_cast<std::size_t>(compressed_size - source.handed_out()); left > 0;) {
        std::size_t count = 0;
        if ((read_error = source.read(std::span(unread).first(left), count))) return false;
        if (count == 0) {
            read_error = std::make_error_code(std::errc::io_error);
            return false;
        }
        if (!all_zero(std::span(unread).first(count))) return false;
        left -= count;
    }
    return true;
}

}  // namespace

const char* verdict_name(Verdict verdict) {
    switch (verdict) {
    case Verdict::clean: return "clean";
    case Verdict::truncated: return "truncated";
    case Verdict::broken: return "broken";
    case Verdict::surplus: return "surplus";
    }
    return "";
}

std::uint64_t largest_reachable_size(std::uint64_t compressed_size) {
    return (compressed_size + lzss_max_group_bytes - 1) / lzss_max_group_bytes * lzss_max_group_output;
}

StreamDecoding decode_stream(ByteSource& stream, const StreamForm& form, std::uint32_t original_size,
                             std::uint32_t compressed_size, ByteSink& output) {
    StreamDecoding decoding;
    StreamTest& test = decoding.test;
    test.original_size = original_size;
    test.compressed_size = compressed_size;
    TailKeepingSource source(stream);
    const LzssResult result =
        decode_lzss(source, compressed_size, output, original_size, form.addressing, LzssStop::Item);
    decoding.read_error = result.read_error;
    decoding.write_error = result.write_error;
    if (result.read_error || result.write_error) return decoding;
    if (result.cut) {
        test.verdict = Verdict::broken;
    } else if (result.produced < original_size) {
        test.verdict = Verdict::truncated;
    } else if (result.produced > original_size) {
        test.verdict = Verdict::surplus;
    } else if (const std::uint64_t rest = compressed_size - result.consumed; rest > 0) {
        // Padding follows a stream; an empty one followed by zeros is only zeros.
        const bool padded =
            result.consumed > 0 && is_padding(source, rest, compressed_size,
                                              form.header_length() + std::uint64_t{compressed_size},
                                              decoding.read_error);
        test.verdict = padded ? Verdict::clean : Verdict::surplus;
        if (padded) test.padding = static_cast<std::uint32_t>(rest);
    }
    return decoding;
}

StreamTest test_stream(std::span<const std::uint8_t> bytes, const StreamForm& form) {
    const std::optional<std::uint32_t> original_size =
        bytes.size() < form.header_length() ? std::nullopt
                                            : read_original_size(form, bytes.first(form.header_length()));
    if (!original_size) {
        StreamTest test;
        test.header_whole = false;
        test.verdict = Verdict::broken;
        return test;
    }
    const std::span<const std::uint8_t> stream = bytes.subspan(form.header_length());
    MemorySource source(stream);
    DiscardSink sink;
    return decode_stream(source, form, *original_size, static_cast<std::uint32_t>(stream.size()), sink).test;
}

std::optional<StreamTest> clean_stream(std::span<const std::uint8_t> bytes, const StreamForm& form) {
    if (bytes.size() < form.header_length()) return std::nullopt;
    // A size that cannot be reached is told without decoding: plain data (text above all) mostly states one.
    const std::optional<std::uint32_t> original_size = read_original_size(form, bytes.first(form.header_length()));
    if (!original_size || *original_size > largest_reachable_size(bytes.size() - form.header_length())) {
        return std::nullopt;
    }
    const StreamTest test = test_stream(bytes, form);
    if (test.verdict != Verdict::clean) return std::nullopt;
    return test;
}

}  // namespace kit

#include "stream_form/stream_test.hpp"

#include "lzss/decode_lzss.hpp"
#include "lzss/memory_stream.hpp"
#include "util/endian.hpp"

#include <algorithm>

namespace kit {
namespace {

// A test wants to know how the decoding ends, not what it makes.
class DiscardSink final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t>) override { return {}; }
};

// Zero bytes that bring the whole of `bytes` to a sector boundary after a stream that is not empty.
bool is_padding(std::span<const std::uint8_t> bytes, std::uint64_t stream_end) {
    const std::span<const std::uint8_t> rest = bytes.subspan(stream_end);
    return !rest.empty() && rest.size() < sector_size && bytes.size() % sector_size == 0 &&
           std::all_of(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte == 0; });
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

StreamTest test_stream(std::span<const std::uint8_t> bytes, StreamKind kind) {
    const bool is_signed = kind == StreamKind::signed_stream;
    const std::size_t header = is_signed ? 8 : 4;
    StreamTest test;
    if (bytes.size() < header) {
        test.header_whole = false;
        test.verdict = Verdict::broken;
        return test;
    }
    test.original_size = is_signed ? load_be32(bytes.data() + 4) : load_le32(bytes.data());
    test.compressed_size = static_cast<std::uint32_t>(bytes.size() - header);
    const std::span<const std::uint8_t> stream = bytes.subspan(header);
    MemorySource source(stream);
    DiscardSink sink;
    const LzssResult result =
        decode_lzss(source, test.compressed_size, sink, test.original_size,
                    is_signed ? LzssAddressing::Absolute : LzssAddressing::Relative, LzssStop::Item);
    if (result.cut) {
        test.verdict = Verdict::broken;
    } else if (result.produced < test.original_size) {
        test.verdict = Verdict::truncated;
    } else if (result.produced > test.original_size) {
        test.verdict = Verdict::surplus;
    } else if (result.consumed < stream.size()) {
        // Padding follows a stream; an empty one followed by zeros is only zeros.
        const bool padded = result.consumed > 0 && is_padding(bytes, header + result.consumed);
        test.verdict = padded ? Verdict::clean : Verdict::surplus;
        if (padded) test.padding = static_cast<std::uint32_t>(stream.size() - result.consumed);
    }
    return test;
}

std::optional<StreamTest> clean_size_prefixed_stream(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    // No group of 17 stream bytes makes more than 144: a larger original size cannot be reached, and plain data
    // (text above all) mostly states one, so most of it is told apart without decoding.
    const std::uint64_t groups = (bytes.size() - 4 + 16) / 17;
    if (load_le32(bytes.data()) > groups * 144) return std::nullopt;
    const StreamTest test = test_stream(bytes, StreamKind::size_prefixed);
    if (test.verdict != Verdict::clean) return std::nullopt;
    return test;
}

}  // namespace kit

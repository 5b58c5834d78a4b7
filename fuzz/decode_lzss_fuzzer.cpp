// The LZSS decoder on arbitrary streams, sizes, read splits and failing
// writes, in both addressings, against the plain byte-at-a-time decoder.
//
// Input: a 9-byte control header, then the stream.
//   [0]    bit 0: Absolute addressing; bit 1: the compressed size falls short
//          of the stream by [1] bytes; bit 2: it claims [1] bytes more than
//          the source holds; bit 3: writes fail once 16 * [3]^2 bytes are out;
//          bits 4 to 7 all 1: 3400 + [8] fixed groups go before the stream, so
//          that it meets the end of the decoder's first 256 KiB of output with
//          a history of varied bytes (rarely, as such a run takes 40 others' time)
//   [2]    the most bytes one read hands out (0: no limit)
//   [4..7] the original size, little-endian
#include "fuzz/fuzz_check.hpp"
#include "lzss/decode_lzss.hpp"
#include "lzss/memory_stream.hpp"
#include "tests/lzss/reference_decoder.hpp"
#include "util/endian.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace kit {

using kit::fuzz::check;

namespace {

// Takes what fits below its limit, then fails, as a full disk does.
class LimitedSink final : public ByteSink {
public:
    explicit LimitedSink(std::size_t limit) : limit_(limit) {}

    std::error_code write(std::span<const std::uint8_t> bytes) override {
        const std::size_t room = limit_ - std::min(limit_, bytes_.size());
        const std::span<const std::uint8_t> taken = bytes.first(std::min(room, bytes.size()));
        bytes_.insert(bytes_.end(), taken.begin(), taken.end());
        return taken.size() < bytes.size() ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
    }

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::size_t limit_;
    std::vector<std::uint8_t> bytes_;
};

// The most bytes `n` stream bytes can describe: whole groups of eight 18-byte
// references, then a flag byte and what references (and one literal, for an
// odd byte left) the rest holds; an item the stream does not wholly hold
// produces nothing.
std::uint64_t most_produced(std::uint64_t n) {
    const std::uint64_t rest = n % 17;
    return n / 17 * 144 + (rest == 0 ? 0 : (rest - 1) / 2 * 18 + (rest - 1) % 2);
}

// Four literals and four references of every length and reach: 76 bytes from 13.
constexpr std::size_t fixed_group_size = 13;
// Just short of the decoder's first write of 256 KiB.
constexpr std::size_t groups_to_output_end = 3400;

void append_fixed_group(std::vector<std::uint8_t>& stream, std::size_t group) {
    stream.push_back(0x0F);
    for (std::size_t item = 0; item < 4; ++item) stream.push_back(static_cast<std::uint8_t>(group * 7 + item));
    for (std::size_t item = 0; item < 4; ++item) {
        const std::size_t field = (group * 37 + item * 511) % 4096;
        stream.push_back(static_cast<std::uint8_t>(field));
        stream.push_back(static_cast<std::uint8_t>((field >> 4 & 0xF0) | (group + item) % 16));
    }
}

std::span<const std::uint8_t> fixed_groups(std::size_t groups) {
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::uint8_t> stream;
        for (std::size_t group = 0; group < groups_to_output_end + 255; ++group) append_fixed_group(stream, group);
        return stream;
    }();
    return std::span(stream).first(groups * fixed_group_size);
}

}  // namespace
}  // namespace kit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kit;
    if (size < 9) return 0;
    const std::uint8_t control = data[0];
    const LzssAddressing addressing = control & 1 ? LzssAddressing::Absolute : LzssAddressing::Relative;
    std::span<const std::uint8_t> stream(data + 9, size - 9);
    std::unique_ptr<std::uint8_t[]> joined;
    if ((control & 0xF0) == 0xF0) {
        const std::span<const std::uint8_t> fixed = fixed_groups(groups_to_output_end + data[8]);
        // Exactly as long as the stream, so that a read past it is a sanitizer finding.
        joined = std::make_unique<std::uint8_t[]>(fixed.size() + stream.size());
        std::copy(stream.begin(), stream.end(), std::copy(fixed.begin(), fixed.end(), joined.get()));
        stream = {joined.get(), fixed.size() + stream.size()};
    }
    std::uint64_t compressed_size = stream.size();
    if (control & 2) compressed_size -= std::min<std::uint64_t>(data[1], compressed_size);
    if (control & 4) compressed_size += data[1];
    const std::size_t read_size = data[2] == 0 ? SIZE_MAX : data[2];
    const std::size_t write_limit = control & 8 ? std::size_t{data[3]} * data[3] * 16 : SIZE_MAX;
    const std::uint32_t original_size = load_le32(data + 4);

    MemorySource source(stream, read_size);
    LimitedSink sink(write_limit);
    const LzssResult result =
        decode_lzss(source, static_cast<std::uint32_t>(compressed_size), sink, original_size, addressing);

    const std::uint64_t taken = stream.size() - source.left();
    check(taken <= compressed_size, "read beyond the compressed size");
    const std::uint64_t held = std::min<std::uint64_t>(compressed_size, stream.size());
    check(result.produced <= most_produced(held), "produced more than the stream can describe");
    check(result.produced <= (original_size == 0 ? 0 : original_size - 1 + 144ull),
          "decoded a group that starts at or past the original size");
    check(!result.read_error || compressed_size > stream.size(), "read error on a source that holds the stream");

    const std::vector<std::uint8_t> expected = test::reference_decode(stream.first(held), original_size, addressing);
    const std::vector<std::uint8_t>& written = sink.bytes();
    if (result.read_error || result.write_error) {
        // Whatever got out before the failure is the start of the true result.
        check(written.size() <= expected.size() && std::equal(written.begin(), written.end(), expected.begin()),
              "bytes written before a failure differ from the true result");
        check(!result.write_error || expected.size() > write_limit, "write error below the sink's limit");
    } else {
        check(written == expected, "differs from the plain decoder");
        check(result.produced == written.size(), "produced count differs from the bytes written");
    }
    return 0;
}

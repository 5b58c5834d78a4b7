// The shortest-stream encoders on arbitrary inputs: every stream decodes back
// to exactly the input, and the one that keeps a pattern out holds it nowhere.
//
// Input: a 5-byte control header, then the bytes to encode.
//   [0]    bit 0: Absolute addressing; bit 1: keep [1..4] out of the stream
//          (for inputs of up to 2 KiB, as that search is slow), after a lead of
//          the first [0] >> 6 of those bytes
//   [1..4] the pattern
#include "fuzz/fuzz_check.hpp"
#include "lzss/decode_lzss.hpp"
#include "lzss/encode_optimal.hpp"
#include "lzss/memory_stream.hpp"

#include <algorithm>
#include <array>
#include <vector>

using kit::fuzz::check;

namespace {

void check_decodes(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> input,
                   kit::LzssAddressing addressing) {
    kit::MemorySource source(stream);
    kit::MemorySink sink;
    const kit::LzssResult result = kit::decode_lzss(source, static_cast<std::uint32_t>(stream.size()), sink,
                                                    static_cast<std::uint32_t>(input.size()), addressing);
    check(!result.read_error && !result.write_error, "the decoder failed");
    check(std::equal(sink.bytes().begin(), sink.bytes().end(), input.begin(), input.end()), "decoded otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kit;
    if (size < 5) return 0;
    const std::uint8_t control = data[0];
    const LzssAddressing addressing = control & 1 ? LzssAddressing::Absolute : LzssAddressing::Relative;
    const std::span<const std::uint8_t> input(data + 5, size - 5);

    MemorySink shortest;
    check(!encode_lzss_optimal(input, addressing, shortest), "the sink failed");
    check(shortest.bytes().size() <= input.size() + (input.size() + 7) / 8, "longer than literals");
    check_decodes(shortest.bytes(), input, addressing);
    if (!(control & 2) || input.size() > 2048) return 0;

    const std::array<std::uint8_t, 4> pattern{data[1], data[2], data[3], data[4]};
    const std::span<const std::uint8_t> lead(data + 1, control >> 6);
    MemorySink avoiding;
    const AvoidingResult result = encode_lzss_avoiding(input, addressing, pattern, lead, avoiding);
    check(!result.error, "the sink failed");
    if (!result.found) return 0;
    std::vector<std::uint8_t> all(lead.begin(), lead.end());
    all.insert(all.end(), avoiding.bytes().begin(), avoiding.bytes().end());
    check(std::search(all.begin(), all.end(), pattern.begin(), pattern.end()) == all.end(), "holds the pattern");
    check(avoiding.bytes().size() >= shortest.bytes().size(), "shorter than the shortest");
    check_decodes(avoiding.bytes(), input, addressing);
    return 0;
}

// The shortest-stream encoder's quick paths against the plain ones on inputs
// of a few blocks: the stream is as short as the plain programme's over the
// longest matches from every distance, decodes back to the input, and is the
// same on any number of threads.
//
// Input: a control byte, then the bytes to encode (up to 8 KiB and a few
// bytes: three blocks of the finder; the plain search is slow).
//   [0]    bit 0: Absolute addressing; bits 1 to 3: threads less one
#include "fuzz/fuzz_check.hpp"
#include "lzss/decode_lzss.hpp"
#include "lzss/encode_optimal.hpp"
#include "lzss/memory_stream.hpp"
#include "tests/lzss/plain_parse.hpp"

#include <algorithm>

using kit::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kit;
    if (size < 1 || size > 1 + 8 * 1024 + 16) return 0;
    const LzssAddressing addressing = data[0] & 1 ? LzssAddressing::Absolute : LzssAddressing::Relative;
    const unsigned threads = 1 + (data[0] >> 1 & 7);
    const std::span<const std::uint8_t> input(data + 1, size - 1);

    MemorySink one;
    check(!encode_lzss_optimal(input, addressing, one, 1), "the sink failed");
    check(one.bytes().size() == test::shortest_stream_size(test::longest_by_every_distance(input)),
          "not as short as the plain programme's");
    MemorySource source(one.bytes());
    MemorySink decoded;
    const LzssResult result = decode_lzss(source, static_cast<std::uint32_t>(one.bytes().size()), decoded,
                                          static_cast<std::uint32_t>(input.size()), addressing);
    check(!result.read_error && !result.write_error, "the decoder failed");
    check(std::ranges::equal(decoded.bytes(), input), "decoded otherwise");
    MemorySink many;
    check(!encode_lzss_optimal(input, addressing, many, threads), "the sink failed");
    check(many.bytes() == one.bytes(), "another stream on more threads");
    return 0;
}

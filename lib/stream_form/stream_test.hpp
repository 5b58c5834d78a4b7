#pragma once

#include "lzss/decode_lzss.hpp"
#include "stream_form/stream_form.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

namespace kit {

enum class Verdict {
    clean,      // the output reaches the original size at the item that takes the last stream byte (or padding)
    truncated,  // the stream ends, between items, before the output reaches the original size
    broken,     // the stream ends inside an item, or inside its header
    surplus,    // output beyond the original size, or stream bytes left after it that are not padding
};

// "clean", "truncated", "broken" or "surplus".
[[nodiscard]] const char* verdict_name(Verdict verdict);

// A zero-filled end that brings a stream to a whole 2048-byte sector.
inline constexpr std::uint32_t sector_size = 2048;

struct StreamTest {
    bool header_whole = true;           // else too short for its header, or without the form's signature
    std::uint32_t original_size = 0;    // as the header states it
    std::uint32_t compressed_size = 0;  // everything after the header
    Verdict verdict = Verdict::clean;
    std::uint32_t padding = 0;  // zero bytes after a clean end, sector padding
};

// The largest original size a stream of `compressed_size` bytes can reach: no group of 17 stream bytes makes
// more than 144, and a group begun counts as a whole one.
[[nodiscard]] std::uint64_t largest_reachable_size(std::uint64_t compressed_size);

// The test of a stream read from `stream` (the `test.compressed_size` bytes behind a header that stated
// `test.original_size`), whose output goes to `output` as it is decoded: only a clean stream's output is
// its original size exactly. The stream is read once, in order, and never held whole.
struct StreamDecoding {
    StreamTest test;
    std::error_code read_error;   // the test is then of no worth
    std::error_code write_error;  // of `output`; the decoding stopped there
};
[[nodiscard]] StreamDecoding decode_stream(ByteSource& stream, const StreamForm& form, std::uint32_t original_size,
                                           std::uint32_t compressed_size, ByteSink& output);

// Decodes the stream of `bytes` (a whole file, piece or member, header included) to nowhere and tells how it ends.
[[nodiscard]] StreamTest test_stream(std::span<const std::uint8_t> bytes, const StreamForm& form);

// The test of `bytes` in `form` when it is a clean stream of that form: a size-prefixed stream, having no
// signature, tells itself apart from plain data only so.
[[nodiscard]] std::optional<StreamTest> clean_stream(std::span<const std::uint8_t> bytes, const StreamForm& form);

}  // namespace kit

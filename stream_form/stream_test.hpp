#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kit {

// The two wrappings of a stream: "Lzs1" and a big-endian original size (Absolute), or a little-endian original
// size alone (Relative).
enum class StreamKind { signed_stream, size_prefixed };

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
    bool header_whole = true;
    std::uint32_t original_size = 0;    // as the header states it
    std::uint32_t compressed_size = 0;  // everything after the header
    Verdict verdict = Verdict::clean;
    std::uint32_t padding = 0;  // zero bytes after a clean end, sector padding
};

// Decodes the stream of `bytes` (a whole file, piece or member, header included) to nowhere and tells how it ends.
[[nodiscard]] StreamTest test_stream(std::span<const std::uint8_t> bytes, StreamKind kind);

// The test of `bytes` as a size-prefixed stream when it is one: having no signature, only a stream that tests
// clean tells itself apart from plain data.
[[nodiscard]] std::optional<StreamTest> clean_size_prefixed_stream(std::span<const std::uint8_t> bytes);

}  // namespace kit

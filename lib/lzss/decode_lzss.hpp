#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <system_error>

namespace kit {

// How a reference names its source in the 4096-byte window.
enum class LzssAddressing {
    Relative,  // a distance back from the write position, which starts at 0
    Absolute,  // a window position, the write position starting at 0xFEE
};

// Where the decoder takes its stream from.
class ByteSource {
public:
    // Fills up to buffer.size() bytes; 0 means the source has ended.
    [[nodiscard]] virtual std::error_code read(std::span<std::uint8_t> buffer, std::size_t& count) = 0;

protected:
    ~ByteSource() = default;
};

// Where the decoder puts what it produces. The bytes of a write stay as
// they are until the next write returns, and those of the last until
// `finish` returns, so that a sink may write them out meanwhile.
class ByteSink {
public:
    [[nodiscard]] virtual std::error_code write(std::span<const std::uint8_t> bytes) = 0;
    // Called once, after the last write: a failure that a sink found after its write returned shows here.
    [[nodiscard]] virtual std::error_code finish() { return {}; }

protected:
    ~ByteSink() = default;
};

struct LzssResult {
    std::uint64_t produced = 0;
    std::uint64_t consumed = 0;  // stream bytes taken, the flag byte of a cut item's group included
    bool cut = false;            // the stream ended inside an item, which was left undecoded
    std::error_code read_error;   // includes a source that ends before the compressed size
    std::error_code write_error;  // the decoding stopped there
};

// Where the decoding ends once the output has reached the original size.
enum class LzssStop {
    GroupEnd,  // the group under way is decoded to its end, as the historical decoder did
    Item,      // right after the item that reaches it: where a stream that is whole and nothing more ends
};

// Decodes at most `compressed_size` stream bytes from `input` into `output`.
// A group that starts below `original_size` is decoded to its end (or, with
// LzssStop::Item, up to the item that reaches it), so the output may exceed
// it; an item the stream does not wholly hold ends the decoding undecoded.
// Nothing is read beyond the compressed size.
LzssResult decode_lzss(ByteSource& input, std::uint32_t compressed_size, ByteSink& output,
                       std::uint32_t original_size, LzssAddressing addressing, LzssStop stop = LzssStop::GroupEnd);

}  // namespace kit

#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// The facts of the LZSS stream that the decoder and every encoder must agree on.
//
// A stream is groups of up to eight items behind a flag byte, whose bit k (from the lowest) is set when item k is
// a literal byte. A reference is two bytes: the low eight bits of a twelve-bit field, then the field's top four
// bits above the length less lzss_min_length. The decoder's history is a window of lzss_history bytes, zero at the
// start; a reference copies from up to lzss_history bytes back.

inline constexpr std::size_t lzss_history = 4096;
// A window position taken modulo lzss_history.
inline constexpr std::size_t lzss_window_mask = lzss_history - 1;
// Where the write position starts in the window for the Absolute addressing, whose fields name window positions.
inline constexpr std::size_t lzss_absolute_start = 0xFEE;

inline constexpr std::size_t lzss_min_length = 3;
inline constexpr std::size_t lzss_max_length = 18;

inline constexpr std::size_t lzss_group_items = 8;
inline constexpr std::size_t lzss_reference_bytes = 2;
// The most stream bytes one group takes: its flag byte and eight references.
inline constexpr std::size_t lzss_max_group_bytes = 1 + lzss_group_items * lzss_reference_bytes;
// The most bytes one group produces: eight references of the longest length.
inline constexpr std::size_t lzss_max_group_output = lzss_group_items * lzss_max_length;

// What an item costs in the stream: its flag bit and its bytes. A stream is ceil(bits / 8) bytes long, the last
// flag byte included, so the parse with the fewest bits is a shortest stream.
inline constexpr std::uint64_t lzss_literal_bits = 1 + 8;
inline constexpr std::uint64_t lzss_reference_bits = 1 + 8 * lzss_reference_bytes;

}  // namespace kit

#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kit {

// Positions in a container are 32-bit: it holds at most 2^32 - 1 bytes.
inline constexpr std::uint64_t container_max_size = UINT32_MAX;

// A run of the container that starts at a signature ("Lzs1") and ends where the next one starts, or at the end.
struct Piece {
    std::uint32_t start = 0;
    std::uint32_t length = 0;

    [[nodiscard]] std::uint32_t end() const { return start + length; }
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The piece that begins at the first signature at or after `from`, or nothing when no signature is left. The pieces
// of `data` follow one another from find_piece(data, 0) on, each found at the end of the one before; the bytes
// before the first signature belong to none. `data` holds at most container_max_size bytes.
[[nodiscard]] std::optional<Piece> find_piece(std::span<const std::uint8_t> data, std::uint32_t from);

}  // namespace kit

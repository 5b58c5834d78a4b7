#pragma once

#include "lzss/decode_lzss.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kit {

// The two forms of a file that holds one LZSS stream: a header (a signature
// perhaps, then the original size in its byte order) and the stream behind
// it, in the form's addressing. Its compressed size is the rest of the file.
struct StreamForm {
    std::optional<std::array<std::uint8_t, 4>> signature;
    bool big_endian_size;
    LzssAddressing addressing;

    [[nodiscard]] std::size_t header_length() const { return (signature ? 4 : 0) + 4; }
};

// A stream's sizes, the original and the compressed, are 32-bit: neither reaches 4 GiB.
inline constexpr std::uint64_t stream_max_size = UINT32_MAX;

// The signature that begins a signed stream, and so every piece of a container: "Lzs1".
inline constexpr std::array<std::uint8_t, 4> stream_signature{'L', 'z', 's', '1'};

// What mlext reads: the size little-endian, then a Relative stream.
inline constexpr StreamForm size_prefixed_form{std::nullopt, false, LzssAddressing::Relative};
// What drext reads and kvcut cuts: the signature, the size big-endian, then an Absolute stream.
inline constexpr StreamForm signed_form{stream_signature, true, LzssAddressing::Absolute};

struct StreamHeader {
    std::array<std::uint8_t, 8> bytes{};
    std::size_t length = 0;

    [[nodiscard]] std::span<const std::uint8_t> span() const { return {bytes.data(), length}; }
};

[[nodiscard]] StreamHeader make_header(const StreamForm& form, std::uint32_t original_size);

// The original size that a header of header_length() bytes states; nothing when it lacks the signature.
[[nodiscard]] std::optional<std::uint32_t> read_original_size(const StreamForm& form,
                                                             std::span<const std::uint8_t> header);

}  // namespace kit

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kit::bench {

using Bytes = std::vector<std::uint8_t>;

// Kinds of content that game data files hold, made up from a seed so that every run sees the same bytes.
enum class DataKind {
    text,            // dialogue scripts: a vocabulary of words, speaker names, line breaks
    events,          // music tracks: timed note events built from repeated, transposed motifs
    runs,            // padding and flat images: long runs of one byte
    incompressible,  // already compressed sound and images
    mixed,           // sections of all of these and of record tables, as a whole game file mixes them
};

inline constexpr DataKind all_kinds[] = {DataKind::text, DataKind::events, DataKind::runs, DataKind::incompressible,
                                         DataKind::mixed};

[[nodiscard]] const char* kind_name(DataKind kind);
[[nodiscard]] Bytes make_data(DataKind kind, std::size_t size, std::uint64_t seed);

// What a stream is made of: how much of the output its references produce, and how long they are.
struct StreamShape {
    std::uint64_t literals = 0;
    std::uint64_t references = 0;
    std::uint64_t referenced_bytes = 0;

    [[nodiscard]] double reference_share() const;   // of the output bytes
    [[nodiscard]] double mean_reference() const;    // bytes per reference
};

[[nodiscard]] StreamShape stream_shape(std::span<const std::uint8_t> stream);

}  // namespace kit::bench

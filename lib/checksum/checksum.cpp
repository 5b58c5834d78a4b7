/*
 * Computes XXH3 128-bit checksums, in one call or block by block, and converts them to and from
 * hexadecimal text. Both ways of computing end in from_xxh, which fills the two halves. The text
 * goes through 16 bytes, high half first, whatever the machine's byte order.
 */
#include "checksum/checksum.hpp"

#include "util/hex.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kit {
namespace {

Checksum from_xxh(const XXH128_hash_t& hash) { return {hash.high64, hash.low64}; }

}  // namespace

struct ChecksumState::State {
    XXH3_state_t xxh;
};

std::string to_hex(const Checksum& checksum) {
    std::string bytes(16, '\0');
    // The most significant byte comes first: k = 0 puts the lowest byte of high at index 7 and
    // that of low at 15.
    for (std::size_t k = 0; k < 8; ++k) {
        bytes[7 - k] = static_cast<char>(checksum.high >> (8 * k));
        bytes[15 - k] = static_cast<char>(checksum.low >> (8 * k));
    }
    return hex_of_bytes(bytes);
}

std::optional<Checksum> checksum_from_hex(std::string_view text) {
    const std::optional<std::string> bytes = bytes_of_hex(text);
    if (!bytes || bytes->size() != 16) return std::nullopt;
    Checksum checksum;
    for (std::size_t k = 0; k < 16; ++k) {
        std::uint64_t& half = k < 8 ? checksum.high : checksum.low;
        // Each byte pushes the earlier ones up: 01 then 02 gives 0x0102.
        half = half << 8 | static_cast<unsigned char>((*bytes)[k]);
    }
    return checksum;
}

Checksum checksum_of(std::span<const std::uint8_t> bytes) {
    return from_xxh(XXH3_128bits(bytes.data(), bytes.size()));
}

ChecksumState::ChecksumState() : state_(std::make_unique<State>()) {
    // Only a state without a secret of its own, as this one is, cannot fail to reset.
    (void)XXH3_128bits_reset(&state_->xxh);
}

// Defined here, where State is complete, because unique_ptr needs that to delete it.
ChecksumState::~ChecksumState() = default;
ChecksumState::ChecksumState(ChecksumState&&) noexcept = default;
ChecksumState& ChecksumState::operator=(ChecksumState&&) noexcept = default;

void ChecksumState::add(std::span<const std::uint8_t> bytes) {
    (void)XXH3_128bits_update(&state_->xxh, bytes.data(), bytes.size());
}

Checksum ChecksumState::value() const { return from_xxh(XXH3_128bits_digest(&state_->xxh)); }

}  // namespace kit

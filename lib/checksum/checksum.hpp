#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// The checksum of a run of bytes: it tells an edit, not an attack. XXH3's 128 bits.
struct Checksum {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend bool operator==(const Checksum&, const Checksum&) = default;
};

// 32 lower-case hexadecimal digits, the high half first, as xxHash's own tools print it (util/hex.hpp).
[[nodiscard]] std::string to_hex(const Checksum& checksum);
// The checksum of to_hex's form; nothing for any other text, upper-case digits included.
[[nodiscard]] std::optional<Checksum> checksum_from_hex(std::string_view text);

[[nodiscard]] Checksum checksum_of(std::span<const std::uint8_t> bytes);

// The checksum of bytes that come a block at a time: the same as checksum_of their whole.
class ChecksumState {
public:
    ChecksumState();
    ~ChecksumState();
    ChecksumState(ChecksumState&&) noexcept;
    ChecksumState& operator=(ChecksumState&&) noexcept;
    ChecksumState(const ChecksumState&) = delete;
    ChecksumState& operator=(const ChecksumState&) = delete;

    void add(std::span<const std::uint8_t> bytes);
    // Of everything added so far; more may be added after.
    [[nodiscard]] Checksum value() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kit

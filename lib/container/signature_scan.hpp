#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace kit {

// Finds the signatures that pieces start at in bytes that come block by block, as find_piece finds them in
// the whole, a signature that straddles two blocks included.
class SignatureScan {
public:
    using Found = std::function<void(std::uint64_t position)>;

    // Calls `found` with the position (counted from the first byte fed) of every signature whose last byte is in
    // `block`, in order. A block holds at most 0xFFFFFFFF bytes.
    void feed(std::span<const std::uint8_t> block, const Found& found);

private:
    static constexpr std::size_t overlap = 3;  // a signature's bytes but its last

    std::array<std::uint8_t, overlap> carry_{};  // the last bytes fed, up to `overlap` of them
    std::size_t carried_ = 0;
    std::uint64_t fed_ = 0;
};

}  // namespace kit

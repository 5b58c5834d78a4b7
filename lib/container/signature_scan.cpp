#include "container/signature_scan.hpp"

#include "container/split.hpp"

#include <algorithm>

namespace kit {

void SignatureScan::feed(std::span<const std::uint8_t> block, const Found& found) {
    // Where the blocks meet: a signature that begins in the bytes carried over and ends in this block.
    std::array<std::uint8_t, 2 * overlap> seam{};
    const std::size_t taken = std::min(overlap, block.size());
    std::copy_n(carry_.begin(), carried_, seam.begin());
    std::copy_n(block.begin(), taken, seam.begin() + static_cast<std::ptrdiff_t>(carried_));
    const auto joint = std::span(seam).first(carried_ + taken);
    for (auto piece = find_piece(joint, 0); piece && piece->start < carried_; piece = find_piece(joint, piece->end())) {
        found(fed_ - carried_ + piece->start);
    }
    for (auto piece = find_piece(block, 0); piece; piece = find_piece(block, piece->end())) {
        found(fed_ + piece->start);
    }

    // The last bytes of what was carried and this block, for the next seam.
    const std::size_t keep = std::min(overlap, carried_ + block.size());
    std::array<std::uint8_t, overlap> last{};
    const auto tail = block.size() >= overlap ? block.last(overlap) : joint.last(keep);
    std::copy(tail.begin(), tail.end(), last.begin());
    carry_ = last;
    carried_ = keep;
    fed_ += block.size();
}

}  // namespace kit

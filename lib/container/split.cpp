#include "container/split.hpp"

#include "stream_form/stream_form.hpp"

#include <cstddef>
#include <cstring>

namespace kit {
namespace {

// The first position at or after `from` where a signature stands with all four bytes inside the data, else data.size().
std::size_t find_signature(std::span<const std::uint8_t> data, std::size_t from) {
    if (data.size() < stream_signature.size()) return data.size();
    const std::size_t last = data.size() - stream_signature.size();
    // memchr runs through the data at memory speed; only where it stops are the other three bytes compared.
    std::size_t at = from;
    while (at <= last) {
        const void* found = std::memchr(data.data() + at, stream_signature[0], last - at + 1);
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data.data());
        if (std::memcmp(data.data() + at + 1, stream_signature.data() + 1, stream_signature.size() - 1) == 0) return at;
        ++at;
    }
    return data.size();
}

}  // namespace

std::optional<Piece> find_piece(std::span<const std::uint8_t> data, std::uint32_t from) {
    const std::size_t start = find_signature(data, from);
    if (start == data.size()) return std::nullopt;
    const std::size_t end = find_signature(data, start + 1);
    return Piece{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
}

}  // namespace kit

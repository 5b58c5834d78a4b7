// kvcut's signature splitter on arbitrary bytes: the pieces, one after the
// other, are exactly the data from the first signature on, each starts with
// the signature and holds no other, against a plain search.
#include "fuzz/fuzz_check.hpp"
#include "container/split.hpp"

#include <algorithm>
#include <array>

using kit::fuzz::check;

namespace {

constexpr std::array<std::uint8_t, 4> signature{'L', 'z', 's', '1'};

// The first position at or after `from` where the signature stands wholly inside `data`, or its size.
std::size_t next_signature(std::span<const std::uint8_t> data, std::size_t from) {
    if (from >= data.size()) return data.size();
    const auto found = std::search(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), signature.begin(),
                                   signature.end());
    return static_cast<std::size_t>(found - data.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using kit::Piece;
    // The fuzzer's own buffer, exactly as long as the data: a read past it is a sanitizer finding.
    const std::span<const std::uint8_t> data(bytes, size);
    std::size_t at = next_signature(data, 0);
    std::optional<Piece> piece = kit::find_piece(data, 0);
    check(piece.has_value() == (at < size), "a piece is found where there is no signature, or none where there is");
    for (; piece; piece = kit::find_piece(data, piece->end())) {
        check(piece->start == at, "a piece does not start where the one before ends, at the first signature");
        const std::size_t next = next_signature(data, at + 1);
        check(piece->end() == next, "a piece does not end at the next signature or at the end of the data");
        check(std::equal(signature.begin(), signature.end(), data.subspan(at).begin()),
              "a piece does not start with Lzs1");
        at = next;
    }
    check(at == size, "the pieces stop short of the end of the data");

    // A search may start anywhere, a signature's own bytes included.
    const std::size_t from = size == 0 ? 0 : bytes[0] % (size + 1);
    const std::optional<Piece> later = kit::find_piece(data, static_cast<std::uint32_t>(from));
    const std::size_t expected = next_signature(data, from);
    check(later ? later->start == expected && later->end() == next_signature(data, expected + 1) : expected == size,
          "a search from the middle finds another piece than the plain search");
    return 0;
}

#pragma once

#include "lzss/lzss_format.hpp"
#include "lzss/reference_field.hpp"
#include "tests/lzss/exhaustive_search.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace kit::test {

// How far into `pattern` the bytes reach after one more byte: the longest end of the pattern's first `reach`
// bytes and `byte` that begins it (4: they complete it), found by trying each.
inline unsigned plain_next(const std::array<std::uint8_t, 4>& pattern, unsigned reach, std::uint8_t byte) {
    std::array<std::uint8_t, 4> seen{};
    std::copy_n(pattern.begin(), reach, seen.begin());
    seen[reach] = byte;
    for (unsigned length = reach + 1; length > 0; --length) {
        if (std::equal(seen.begin() + (reach + 1 - length), seen.begin() + reach + 1, pattern.begin())) return length;
    }
    return 0;
}

// The fewest bits of a stream of `input` in which `pattern` occurs nowhere, not even across `lead`: a dynamic
// programme over the position, the items of the open group, its whole flag byte, guessed when the group opens
// and kept to by each of its items, and the reach into the pattern. Slow, and plain enough to check faster ones.
inline std::optional<std::uint64_t> plain_avoiding_bits(const std::vector<std::uint8_t>& input,
                                                        LzssAddressing addressing,
                                                        const std::array<std::uint8_t, 4>& pattern,
                                                        const std::vector<std::uint8_t>& lead) {
    constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
    constexpr std::size_t states = 8 * 256 * 4;
    auto index = [](std::size_t items, std::size_t flags, unsigned reach) { return (items * 256 + flags) * 4 + reach; };
    unsigned start = 0;
    for (const std::uint8_t byte : lead) {
        if ((start = plain_next(pattern, start, byte)) == 4) return std::nullopt;
    }
    const std::vector<std::vector<SortedField>> fields = sorted_fields(input, addressing, pattern);
    std::vector<std::vector<std::uint64_t>> bits(input.size() + 1, std::vector<std::uint64_t>(states, none));
    bits[0][index(0, 0, start)] = 0;
    for (std::size_t position = 0; position < input.size(); ++position) {
        // Item `items` of the group of `flags`, after the bytes so far reached `reach`.
        auto item = [&](std::size_t items, std::size_t flags, unsigned reach, std::uint64_t cost) {
            const std::size_t next_items = (items + 1) % 8;
            const std::size_t next_flags = next_items == 0 ? 0 : flags;
            auto to = [&](std::size_t length, unsigned after, std::uint64_t more) {
                std::uint64_t& there = bits[position + length][index(next_items, next_flags, after)];
                there = std::min(there, cost + more);
            };
            if ((flags >> items & 1) != 0) {
                if (const unsigned after = plain_next(pattern, reach, input[position]); after != 4) {
                    to(1, after, lzss_literal_bits);
                }
                return;
            }
            for (const SortedField& field : fields[position]) {
                for (std::size_t length = lzss_min_length; length <= field.length; ++length) {
                    const unsigned low = plain_next(pattern, reach, reference_low(field.field));
                    if (low == 4) continue;
                    const unsigned after = plain_next(pattern, low, reference_high(field.field, length));
                    if (after != 4) to(length, after, lzss_reference_bits);
                }
            }
        };
        for (std::size_t items = 0; items < 8; ++items) {
            for (std::size_t flags = 0; flags < 256; ++flags) {
                for (unsigned reach = 0; reach < 4; ++reach) {
                    const std::uint64_t cost = bits[position][index(items, flags, reach)];
                    if (cost == none) continue;
                    if (items != 0) {
                        item(items, flags, reach, cost);
                        continue;
                    }
                    // A group opens: its flag byte goes first, whichever it is.
                    for (std::size_t opened = 0; opened < 256; ++opened) {
                        const unsigned after = plain_next(pattern, reach, static_cast<std::uint8_t>(opened));
                        if (after != 4) item(0, opened, after, cost);
                    }
                }
            }
        }
    }
    // The last group's flag bits that no item takes are whatever its guess made them.
    const std::uint64_t best = *std::min_element(bits[input.size()].begin(), bits[input.size()].end());
    if (best == none) return std::nullopt;
    return best;
}

}  // namespace kit::test

#pragma once

#include "lzss/lzss_format.hpp"
#include "lzss/reference_field.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Every stream of a tiny input, as plainly as possible: the reference that other searches are checked against.
namespace kit::test {

// Whether `pattern` occurs in `lead` followed by `stream`.
inline bool holds(const std::vector<std::uint8_t>& lead, const std::vector<std::uint8_t>& stream,
                  const std::array<std::uint8_t, 4>& pattern) {
    std::vector<std::uint8_t> all = lead;
    all.insert(all.end(), stream.begin(), stream.end());
    return std::search(all.begin(), all.end(), pattern.begin(), pattern.end()) != all.end();
}

// A distance's field, and how far it matches.
struct SortedField {
    std::uint32_t field = 0;
    std::size_t length = 0;
};

// At each position of `input`, one field of each sort of distance (the low byte if it is one of the pattern's, and
// the top nibble), that of the longest match among the distances of the sort, from the zero history too. Fields
// of one sort give streams that differ only in a low byte that is none of the pattern's.
inline std::vector<std::vector<SortedField>> sorted_fields(const std::vector<std::uint8_t>& input,
                                                           LzssAddressing addressing,
                                                           const std::array<std::uint8_t, 4>& pattern) {
    std::vector<std::vector<SortedField>> fields(input.size());
    for (std::size_t position = 0; position < input.size(); ++position) {
        const std::size_t most = std::min(lzss_max_length, input.size() - position);
        std::size_t zeros = 0;
        while (zeros < most && input[position + zeros] == 0) ++zeros;
        std::array<std::array<SortedField, 16>, 5> longest{};
        for (std::size_t distance = 1; distance <= lzss_history; ++distance) {
            std::size_t same = 0;
            if (distance > position + most) {
                same = zeros;  // the zero history all the way
            } else {
                // A reference may copy what it writes itself: the source runs on into the bytes being matched.
                auto source = [&](std::size_t at) { return at < distance ? std::uint8_t{0} : input[at - distance]; };
                while (same < most && source(position + same) == input[position + same]) ++same;
            }
            if (same < lzss_min_length) continue;
            const std::uint32_t field = reference_field(addressing, distance, position);
            const auto sort = static_cast<std::size_t>(
                std::find(pattern.begin(), pattern.end(), static_cast<std::uint8_t>(field & 0xFF)) - pattern.begin());
            SortedField& kept = longest[sort][field >> 8];
            if (same > kept.length) kept = {field, same};
        }
        for (const auto& sort : longest) {
            for (const SortedField& field : sort) {
                if (field.length != 0) fields[position].push_back(field);
            }
        }
    }
    return fields;
}

// Every stream of `input`: every cut into literals and references, every distance of every reference (from the
// zero history too) and every value of the last group's unused flag bits, checked against the pattern across the
// lead, one distance standing for each sort (see sorted_fields).
class ExhaustiveSearch {
public:
    using Bytes = std::vector<std::uint8_t>;

    ExhaustiveSearch(const Bytes& input, LzssAddressing addressing, const std::array<std::uint8_t, 4>& pattern)
        : input_(input), addressing_(addressing), pattern_(pattern), fields_(sorted_fields(input, addressing, pattern)) {}

    // The size of the shortest stream without the pattern, if there is one.
    std::optional<std::size_t> shortest(const Bytes& lead) {
        start(lead, false);
        visit(0, 0);
        return best_;
    }
    // Whether some stream keeps the pattern out; ends at the first.
    bool any(const Bytes& lead) {
        start(lead, true);
        visit(0, 0);
        return best_.has_value();
    }

private:
    void start(const Bytes& lead, bool first_only) {
        lead_ = &lead;
        first_only_ = first_only;
        best_.reset();
    }

    struct Item {
        bool literal;
        std::uint8_t low, high;
    };

    void visit(std::size_t position, std::uint64_t bits) {
        if (first_only_ && best_) return;
        if (!first_only_ && best_ && (bits + 7) / 8 >= *best_) return;
        if (position == input_.size()) return finish();
        items_.push_back({true, input_[position], 0});
        visit(position + 1, bits + lzss_literal_bits);
        items_.pop_back();
        for (std::size_t length = lzss_min_length;
             length <= lzss_max_length && position + length <= input_.size(); ++length) {
            for (const SortedField& field : fields_[position]) {
                if (field.length < length) continue;
                items_.push_back({false, reference_low(field.field), reference_high(field.field, length)});
                visit(position + length, bits + lzss_reference_bits);
                items_.pop_back();
            }
        }
    }

    void finish() {
        const unsigned unused_bits = items_.size() % 8 == 0 ? 0 : 8 - items_.size() % 8;
        for (unsigned unused = 0; unused < 1u << unused_bits; ++unused) {
            Bytes stream;
            for (std::size_t first = 0; first < items_.size(); first += 8) {
                const std::size_t count = std::min<std::size_t>(8, items_.size() - first);
                unsigned flags = count == 8 ? 0 : unused << count;
                for (std::size_t k = 0; k < count; ++k) flags |= items_[first + k].literal ? 1u << k : 0;
                stream.push_back(static_cast<std::uint8_t>(flags));
                for (std::size_t k = 0; k < count; ++k) {
                    stream.push_back(items_[first + k].low);
                    if (!items_[first + k].literal) stream.push_back(items_[first + k].high);
                }
            }
            if (!holds(*lead_, stream, pattern_) && (!best_ || stream.size() < *best_)) best_ = stream.size();
        }
    }

    const Bytes& input_;
    LzssAddressing addressing_;
    const std::array<std::uint8_t, 4>& pattern_;
    const Bytes* lead_ = nullptr;
    bool first_only_ = false;
    std::vector<std::vector<SortedField>> fields_;
    std::vector<Item> items_;
    std::optional<std::size_t> best_;
};

}  // namespace kit::test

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

// Every stream of `input`: every cut into literals and references, every distance of every reference (from the
// zero history too) and every value of the last group's unused flag bits, checked against the pattern across the
// lead. Distances whose fields differ only in a low byte that is none of the pattern's give streams that differ
// only there, so one of them stands for the rest.
class ExhaustiveSearch {
public:
    using Bytes = std::vector<std::uint8_t>;

    ExhaustiveSearch(const Bytes& input, LzssAddressing addressing, const std::array<std::uint8_t, 4>& pattern)
        : input_(input), addressing_(addressing), pattern_(pattern) {
        find_fields();
    }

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

    struct Field {
        std::uint32_t field = 0;
        std::size_t length = 0;
    };
    struct Item {
        bool literal;
        std::uint8_t low, high;
    };

    // The byte of the decoder's history and input `distance` back from `position`: zero before the input.
    [[nodiscard]] std::uint8_t source(std::size_t position, std::size_t distance) const {
        return position < distance ? 0 : input_[position - distance];
    }
    // At each position, one field of each sort (the low byte if it is one of the pattern's, and the top nibble),
    // that of the longest match among the distances of the sort.
    void find_fields() {
        fields_.resize(input_.size());
        for (std::size_t position = 0; position < input_.size(); ++position) {
            const std::size_t most = std::min(lzss_max_length, input_.size() - position);
            std::size_t zeros = 0;
            while (zeros < most && input_[position + zeros] == 0) ++zeros;
            std::array<std::array<Field, 16>, 5> longest{};
            for (std::size_t distance = 1; distance <= lzss_history; ++distance) {
                std::size_t same = 0;
                if (distance > position + most) {
                    same = zeros;  // the zero history all the way
                } else {
                    // A reference may copy what it writes itself: the source runs on into the bytes being matched.
                    while (same < most && source(position + same, distance) == input_[position + same]) ++same;
                }
                if (same < lzss_min_length) continue;
                const std::uint32_t field = reference_field(addressing_, distance, position);
                const auto sort = static_cast<std::size_t>(
                    std::find(pattern_.begin(), pattern_.end(), static_cast<std::uint8_t>(field & 0xFF)) -
                    pattern_.begin());
                Field& kept = longest[sort][field >> 8];
                if (same > kept.length) kept = {field, same};
            }
            for (const auto& sort : longest) {
                for (const Field& field : sort) {
                    if (field.length != 0) fields_[position].push_back(field);
                }
            }
        }
    }

    void visit(std::size_t position, std::uint64_t bits) {
        if (first_only_ && best_) return;
        if (!first_only_ && best_ && (bits + 7) / 8 >= *best_) return;
        if (position == input_.size()) return finish();
        items_.push_back({true, input_[position], 0});
        visit(position + 1, bits + lzss_literal_bits);
        items_.pop_back();
        for (std::size_t length = lzss_min_length;
             length <= lzss_max_length && position + length <= input_.size(); ++length) {
            for (const Field& field : fields_[position]) {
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
    std::vector<std::vector<Field>> fields_;
    std::vector<Item> items_;
    std::optional<std::size_t> best_;
};

}  // namespace kit::test

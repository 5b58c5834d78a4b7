#include "lzss/encode_lzss.hpp"

#include "lzss/lzss_format.hpp"
#include "lzss/reference_field.hpp"

#include <algorithm>
#include <cstddef>

namespace kit {
namespace {

// How many earlier occurrences of its first three bytes a search tries: streams nearly as tight as an
// exhaustive search gives, at a speed that makes hundreds of MiB of samples in seconds.
constexpr int max_candidates = 48;

struct LazyMatch {
    std::size_t distance = 0;
    std::size_t length = 0;  // below lzss_min_length: no match
};

// Finds earlier occurrences of the bytes at a position through chains of the
// positions whose first three bytes hash alike. Searches look at most a
// window back, so a chain link is kept per window slot.
class HashChainFinder {
public:
    explicit HashChainFinder(std::span<const std::uint8_t> data)
        : data_(data), heads_(std::size_t{1} << hash_bits, none), links_(lzss_history, none) {}

    // Makes `position` a candidate for the positions after it.
    void insert(std::size_t position) {
        if (data_.size() - position < lzss_min_length) return;
        std::size_t& head = heads_[hash(position)];
        links_[position % lzss_history] = head;
        head = position;
    }

    // The longest match for `position`, the nearest of equally long ones, at
    // most a window back. It may run on into the bytes it produces itself.
    [[nodiscard]] LazyMatch longest(std::size_t position) const {
        LazyMatch best;
        const std::size_t limit = std::min(lzss_max_length, data_.size() - position);
        if (limit < lzss_min_length) return best;
        int tries = max_candidates;
        for (std::size_t candidate = heads_[hash(position)]; candidate != none && position - candidate <= lzss_history;
             candidate = links_[candidate % lzss_history]) {
            if (tries-- == 0) break;
            // A candidate that differs where the best so far ends cannot beat it; most fail here.
            if (data_[candidate + best.length] != data_[position + best.length]) continue;
            std::size_t length = 0;
            while (length < limit && data_[candidate + length] == data_[position + length]) ++length;
            if (length > best.length) {
                best = {position - candidate, length};
                if (length == limit) break;
            }
        }
        return best;
    }

private:
    static constexpr int hash_bits = 15;
    static constexpr std::size_t none = SIZE_MAX;

    [[nodiscard]] std::size_t hash(std::size_t position) const {
        const std::uint32_t key = std::uint32_t{data_[position]} | std::uint32_t{data_[position + 1]} << 8 |
                                  std::uint32_t{data_[position + 2]} << 16;
        return (key * 2654435761u) >> (32 - hash_bits);
    }

    std::span<const std::uint8_t> data_;
    std::vector<std::size_t> heads_;  // the latest position of each hash
    std::vector<std::size_t> links_;  // the position before, of the same hash
};

// Items go out in groups of eight behind their flag byte. The decoder ends
// where the stream does, so a group the input ends inside needs no padding.
class LazyStreamWriter {
public:
    void literal(std::uint8_t byte) {
        begin_item(1);
        stream_.push_back(byte);
    }

    void reference(std::uint32_t field, std::size_t length) {
        begin_item(0);
        stream_.push_back(reference_low(field));
        stream_.push_back(reference_high(field, length));
    }

    [[nodiscard]] std::vector<std::uint8_t> finish() && { return std::move(stream_); }

private:
    void begin_item(unsigned literal_bit) {
        if (items_ == lzss_group_items) {
            flags_at_ = stream_.size();
            stream_.push_back(0);
            items_ = 0;
        }
        stream_[flags_at_] = static_cast<std::uint8_t>(stream_[flags_at_] | literal_bit << items_++);
    }

    std::vector<std::uint8_t> stream_;
    std::size_t flags_at_ = 0;
    unsigned items_ = lzss_group_items;
};

}  // namespace

std::vector<std::uint8_t> encode_lzss(std::span<const std::uint8_t> input, LzssAddressing addressing) {
    // What the decoder sees: its window, zeroed, and then the bytes it produces.
    std::vector<std::uint8_t> data(lzss_history + input.size());
    std::copy(input.begin(), input.end(), data.begin() + lzss_history);
    HashChainFinder finder(data);
    for (std::size_t position = 0; position < lzss_history; ++position) finder.insert(position);

    LazyStreamWriter writer;
    std::size_t position = lzss_history;
    LazyMatch match = finder.longest(position);
    while (position < data.size()) {
        finder.insert(position);
        // A longer match one byte on is worth a literal here.
        const LazyMatch next = finder.longest(position + 1);
        if (match.length < lzss_min_length || next.length > match.length) {
            writer.literal(data[position]);
            ++position;
            match = next;
            continue;
        }
        writer.reference(reference_field(addressing, match.distance, position - lzss_history), match.length);
        for (std::size_t k = 1; k < match.length; ++k) finder.insert(position + k);
        position += match.length;
        match = finder.longest(position);
    }
    return std::move(writer).finish();
}

}  // namespace kit

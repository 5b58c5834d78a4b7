#include "lzss/block_match_finder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace kit {
namespace {

static_assert(BlockMatchFinder::block <= lzss_history,
              "the sweep through a block takes every earlier position of it to be in the window");

constexpr std::uint32_t history = lzss_history;

std::uint64_t big_endian(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k) value = value << 8 | bytes[k];  // one byte swap, where there is one
    return value;
}

}  // namespace

BlockMatchFinder::BlockMatchFinder(std::span<const std::uint8_t> input)
    : input_(input) {
    before_.reserve(block);
    spare_.reserve(block);
    current_.reserve(block);
    merged_.reserve(2 * block);
    own_.resize(block);
    earlier_.resize(block);
}

BlockMatchFinder::Key BlockMatchFinder::key_at(std::size_t position) const {
    // Past the input's end the bytes read as zeros: a match there is cut at the end all the same.
    std::uint8_t bytes[24] = {};
    if (position >= history && position - history + sizeof bytes <= input_.size()) {
        std::memcpy(bytes, input_.data() + (position - history), sizeof bytes);
    } else {
        for (std::size_t k = 0; k < lzss_max_length; ++k) {
            const std::size_t at = position + k;
            if (at >= history && at - history < input_.size()) bytes[k] = input_[at - history];
        }
    }
    const std::uint64_t last = std::uint64_t{bytes[16]} << 40 | std::uint64_t{bytes[17]} << 32 | position;
    return {big_endian(bytes), big_endian(bytes + 8), last};
}

// Byte `k` of a key's lzss_max_length bytes.
std::uint8_t BlockMatchFinder::byte_of(const Key& key, std::size_t k) {
    if (k < 8) return static_cast<std::uint8_t>(key.high >> (56 - 8 * k));
    if (k < 16) return static_cast<std::uint8_t>(key.middle >> (56 - 8 * (k - 8)));
    return static_cast<std::uint8_t>(key.tail >> (40 - 8 * (k - 16)));
}

// A radix sort, a byte at a time from the last: no comparison, so nothing the content can make slow, and stable,
// so that equal keys stay in the order of their positions. A byte that is the same in every key moves none.
void BlockMatchFinder::sort_block(std::size_t virtual_index, std::vector<Key>& keys) {
    const std::size_t first = virtual_index * block;
    const std::size_t end = std::min(first + block, history + input_.size());
    keys.clear();
    for (std::size_t position = first; position < end; ++position) keys.push_back(key_at(position));
    std::array<std::array<std::uint32_t, 256>, lzss_max_length> counts{};
    for (const Key& key : keys) {
        for (std::size_t k = 0; k < lzss_max_length; ++k) ++counts[k][byte_of(key, k)];
    }
    spare_.resize(keys.size());
    for (std::size_t k = lzss_max_length; k-- > 0;) {
        std::array<std::uint32_t, 256>& starts = counts[k];
        if (starts[byte_of(keys.front(), k)] == keys.size()) continue;
        std::uint32_t start = 0;
        for (std::uint32_t& count : starts) start += std::exchange(count, start);
        for (const Key& key : keys) spare_[starts[byte_of(key, k)]++] = key;
        keys.swap(spare_);
    }
}

std::size_t BlockMatchFinder::shared_bytes(const Key& a, const Key& b) {
    if (const std::uint64_t differ = a.high ^ b.high) return static_cast<std::size_t>(std::countl_zero(differ)) / 8;
    if (const std::uint64_t differ = a.middle ^ b.middle) {
        return 8 + static_cast<std::size_t>(std::countl_zero(differ)) / 8;
    }
    const std::uint64_t differ = (a.tail ^ b.tail) >> 32 << 48;
    return differ == 0 ? lzss_max_length : 16 + static_cast<std::size_t>(std::countl_zero(differ)) / 8;
}

void BlockMatchFinder::find(std::size_t index, std::span<Match> matches) {
    // Counted with the zero history as block 0, the block's own positions are block `index + 1`.
    if (before_index_ != index) sort_block(index, before_);
    sort_block(index + 1, current_);
    merged_.resize(before_.size() + current_.size());
    std::merge(before_.begin(), before_.end(), current_.begin(), current_.end(), merged_.begin(), SortsBefore{});
    const std::size_t count = current_.size();
    std::fill(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(count), Match{});
    const std::uint32_t first = static_cast<std::uint32_t>((index + 1) * block);  // the block's first position
    const std::size_t room = input_.size() - index * block;  // bytes from the block's start to the input's end

    const auto offer = [&](const Key& here, const Key& source) {
        const std::size_t at = here.position() - first;
        const std::size_t length = std::min(shared_bytes(source, here), room - at);
        const std::size_t distance = here.position() - source.position();
        Match& best = matches[at];
        if (length > best.length || (length == best.length && distance < best.distance)) best = {distance, length};
    };
    // One side of the sorted list at a time, from the far end towards each position of the block: the nearest
    // source there of the block itself (any earlier position), and of the block before (none more than
    // lzss_history back). A source that lies farther off and is no older than a nearer one is of use to none:
    // the two stacks keep only those that are not so outdone, the first with positions rising to its top, the
    // second falling.
    const auto size = static_cast<std::uint32_t>(merged_.size());
    const auto scan = [&](bool upwards) {
        // The stacks' tops stay in registers: the vectors are only their room.
        Source* const own = own_.data();
        Source* const earlier = earlier_.data();
        std::size_t own_size = 0;
        std::size_t earlier_size = 0;
        for (std::uint32_t step = 0; step < size; ++step) {
            const std::uint32_t rank = upwards ? step : size - 1 - step;
            const Key& here = merged_[rank];
            const std::uint32_t position = here.position();
            if (position < first) {
                while (earlier_size != 0 && earlier[earlier_size - 1].position <= position) --earlier_size;
                earlier[earlier_size++] = {position, rank};
                continue;
            }
            while (own_size != 0 && own[own_size - 1].position > position) --own_size;
            if (own_size != 0) offer(here, merged_[own[own_size - 1].rank]);
            own[own_size++] = {position, rank};
            // The nearest source of the block before within reach: the last on the stack that reaches.
            const std::uint32_t oldest = position - static_cast<std::uint32_t>(lzss_history);
            const Source* const reach = std::partition_point(
                earlier, earlier + earlier_size, [&](const Source& source) { return source.position >= oldest; });
            if (reach != earlier) offer(here, merged_[(reach - 1)->rank]);
        }
    };
    scan(true);
    scan(false);
    for (std::size_t at = 0; at < count; ++at) {
        if (matches[at].length < lzss_min_length) matches[at] = {};
    }
    std::swap(before_, current_);
    before_index_ = index + 1;
}

}  // namespace kit

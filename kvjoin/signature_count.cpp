#include "kvjoin/signature_count.hpp"

#include "join/part_file.hpp"
#include "kvjoin/signature_scan.hpp"

#include <algorithm>
#include <vector>
#ifdef __linux__
#include <thread>
#endif

namespace kit {
namespace {

// Counts the signatures that begin in bytes [start, end) of the file: the scan runs on up to three bytes past
// `end`, so that one which straddles the end of the part is counted, by this part alone.
struct Part {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    SignatureCount found;
    std::error_code error;

    void take(std::uint64_t position) {
        if (position >= end) return;
        if (!found.first) found.first = position;
        ++found.count;
    }
};

#ifdef __linux__
// Parts of at least this size are read at once: the kernel's copy out of a file's pages is most of the cost of
// counting, and runs as fast in each of several threads as in one.
constexpr std::uint64_t part_size = 16 << 20;
constexpr unsigned max_parts = 4;

void count_part(const File& file, std::uint64_t size, Part& part) {
    BlockBuffer buffer;
    SignatureScan scan;
    const std::uint64_t last = std::min(size, part.end + 3);
    for (std::uint64_t at = part.start; at < last && !part.error;) {
        const auto block = buffer.span().first(static_cast<std::size_t>(std::min<std::uint64_t>(last - at, block_size)));
        part.error = file.read_exact_at(block, at);
        if (part.error) break;
        scan.feed(block, [&](std::uint64_t position) { part.take(part.start + position); });
        at += block.size();
    }
}

std::error_code count_in_parts(const File& file, std::uint64_t size, SignatureCount& count) {
    const auto cores = std::max(1u, std::thread::hardware_concurrency());
    const auto parts_wanted = std::min<std::uint64_t>({size / part_size, max_parts, cores});
    std::vector<Part> parts(static_cast<std::size_t>(std::max<std::uint64_t>(parts_wanted, 1)));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].start = size / parts.size() * i;
        parts[i].end = i + 1 == parts.size() ? size : size / parts.size() * (i + 1);
    }
    {
        std::vector<std::jthread> readers;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            readers.emplace_back([&, i] { count_part(file, size, parts[i]); });
        }
        count_part(file, size, parts[0]);
    }
    for (const Part& part : parts) {
        if (part.error) return part.error;
        if (!count.first) count.first = part.found.first;
        count.count += part.found.count;
    }
    return {};
}
#endif

}  // namespace

std::error_code count_signatures(File& file, std::uint64_t size, SignatureCount& count) {
    count = {};
#ifdef __linux__
    return count_in_parts(file, size, count);
#else
    Part whole{0, size, {}, {}};
    BlockBuffer buffer;
    SignatureScan scan;
    const auto error = read_blocks(file, size, buffer.span(), [&](std::span<const std::uint8_t> block) {
        scan.feed(block, [&](std::uint64_t position) { whole.take(position); });
    });
    count = whole.found;
    return error;
#endif
}

}  // namespace kit

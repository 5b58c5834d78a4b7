#include "container/signature_count.hpp"

#include "container/signature_scan.hpp"
#include "util/file_blocks.hpp"

#include <algorithm>
#include <vector>
#ifdef __linux__
#include "util/parts_at_once.hpp"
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
        if (position < end) found.starts.push_back(position);
    }
};

#ifdef __linux__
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

// The kernel's copy out of a file's pages is most of the cost of counting, and runs as fast in each of several
// threads as in one.
std::error_code count_in_parts(const File& file, std::uint64_t size, SignatureCount& count) {
    std::vector<Part> parts(std::max(1u, parts_for(static_cast<std::size_t>(size))));
    for_each_part_at_once(static_cast<std::size_t>(size), static_cast<unsigned>(parts.size()),
                          [&](unsigned index, std::size_t start, std::size_t end) {
                              parts[index].start = start;
                              parts[index].end = end;
                              count_part(file, size, parts[index]);
                          });
    for (const Part& part : parts) {
        if (part.error) return part.error;
        count.starts.insert(count.starts.end(), part.found.starts.begin(), part.found.starts.end());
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

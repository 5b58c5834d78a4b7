#include "kitrepack/at_once.hpp"

#include "util/file_blocks.hpp"
#include "util/processors.hpp"
#include "util/removed_on_signal.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Past this, the threads wait for the memory bus more than they gain, where measured.
constexpr unsigned max_threads = 8;

}  // namespace

void for_each_at_once(std::size_t count, const IndexJob& job) {
    std::atomic<std::size_t> next = 0;
    const auto work = [&](std::span<std::uint8_t> buffer) {
        for (std::size_t index = next++; index < count; index = next++) job(index, buffer);
    };
    const auto threads = static_cast<unsigned>(std::min<std::size_t>({count, usable_processors(), max_threads}));
    BlockBuffer own;
    std::vector<BlockBuffer> buffers;
    std::vector<std::jthread> started;
    try {
        const SignalsHeld held;  // the threads take no signal: the calling thread does
        buffers.reserve(threads);
        started.reserve(threads);
        for (unsigned thread = 1; thread < threads; ++thread) {
            BlockBuffer& buffer = buffers.emplace_back();
            started.emplace_back([&work, span = buffer.span()] { work(span); });
        }
    } catch (const std::exception&) {
    }
    work(own.span());
}

}  // namespace kit

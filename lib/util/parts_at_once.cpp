/*
 * Splits [0, size) into aligned ranges and runs the job on them side by side. The threads wait on
 * one shared flag; the calling thread sets it, then does part 0 and the parts left without a
 * thread.
 */
#include "util/parts_at_once.hpp"

#include "util/removed_on_signal.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace kit {
namespace {

constexpr std::size_t min_part_size = 8 << 20;
constexpr unsigned max_parts = 4;
constexpr std::size_t part_alignment = 64 * 1024;

}  // namespace

unsigned parts_for(std::size_t size) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Under 8 MiB this gives 0, which for_each_part_at_once cannot take, since it divides by
    // `parts`.
    return static_cast<unsigned>(std::min<std::size_t>({size / min_part_size, max_parts, cores}));
}

void for_each_part_at_once(std::size_t size, unsigned parts,
                           const std::function<void(unsigned index, std::size_t start, std::size_t end)>& job) {
    const auto start_of = [&](unsigned index) {
        // 25 MiB in 3 parts: part 1 starts at 8738133 rounded down to 133 * 65536 = 8716288.
        return index == parts ? size : size / parts * index / part_alignment * part_alignment;
    };
    const auto run = [&](unsigned index) { job(index, start_of(index), start_of(index + 1)); };
    std::atomic<bool> started = false;
    // Declared after `started`, so that the threads are joined before the flag they wait on is
    // gone.
    std::vector<std::jthread> threads;
    unsigned first_own = 1;  // the parts from here on are the calling thread's
    try {
        const SignalsHeld held;  // the threads take no signal: the calling thread does
        threads.reserve(parts - 1);
        // Moves on only after a start succeeded, so that the part whose start threw stays with the
        // calling thread.
        for (; first_own < parts; ++first_own) {
            threads.emplace_back([&, index = first_own] {
                started.wait(false);
                run(index);
            });
        }
    } catch (const std::exception&) {
    }
    started = true;
    started.notify_all();
    run(0);
    for (unsigned index = first_own; index < parts; ++index) run(index);
}

}  // namespace kit

#pragma once

#include "lzss/own_thread.hpp"

#include <algorithm>
#include <cstddef>
#include <future>
#include <vector>

namespace kit {

// A file's blocks shared out among threads: as many stretches of whole blocks as threads, none empty, each found
// apart from the others given the window before it.
[[nodiscard]] inline std::size_t stretch_count(std::size_t blocks, unsigned threads) {
    return std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(blocks, 1));
}

[[nodiscard]] inline std::size_t stretch_start(std::size_t blocks, std::size_t stretches, std::size_t stretch) {
    return blocks * stretch / stretches;
}

// Calls find(stretch, first, end) for each stretch of blocks [first, end) at once, each but the first on a thread
// of its own, and returns when all are done.
template <class Find>
void for_each_stretch(std::size_t blocks, std::size_t stretches, Find find) {
    const auto run = [&](std::size_t stretch) {
        find(stretch, stretch_start(blocks, stretches, stretch), stretch_start(blocks, stretches, stretch + 1));
    };
    std::vector<std::future<void>> started;
    started.reserve(stretches - 1);
    for (std::size_t stretch = 1; stretch < stretches; ++stretch) {
        started.push_back(on_own_thread([&run, stretch] { run(stretch); }));
    }
    run(0);
    for (std::future<void>& one : started) one.get();
}

}  // namespace kit

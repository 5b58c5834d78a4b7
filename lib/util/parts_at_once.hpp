#pragma once

#include <cstddef>
#include <functional>

namespace kit {

// How many parts the kernel's work on `size` bytes of memory is shared out
// in: taking fresh pages costs most of a large read, and threads of their
// own, each taking its own pages, do it in a fraction of the time. Parts hold
// at least 8 MiB; there are at most 4 (where measured, the most that still
// gained) and no more than the machine has cores.
[[nodiscard]] unsigned parts_for(std::size_t size);

// Calls job(index, start, end) for each of `parts` parts of [0, size) at
// once, each but the first on a thread of its own, and returns when all are
// done. Every part starts at a multiple of 64 KiB, and so of the page size. The threads start together once all are there:
// a thread's start waits for the lock on the memory map that taking pages
// holds. A part whose thread cannot be started is done by the calling thread,
// so that this never fails.
void for_each_part_at_once(std::size_t size, unsigned parts,
                           const std::function<void(unsigned index, std::size_t start, std::size_t end)>& job);

}  // namespace kit

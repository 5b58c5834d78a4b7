#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace kit {

// A job given each index in turn, with a block buffer of the thread it runs on.
using IndexJob = std::function<void(std::size_t index, std::span<std::uint8_t> buffer)>;

// Calls job(index, buffer) once for every index of [0, count), lower indices first, on the calling thread and as
// many more as there are processors the run may use, at most 8 in all, and returns when all are done. A thread
// that cannot be started leaves its share to the others, so that this never fails. The job must not throw.
void for_each_at_once(std::size_t count, const IndexJob& job);

}  // namespace kit

#pragma once

namespace kit {

// The processors this process may run on, at least 1: its affinity, not the machine's count, so that a user who
// limits a run with `taskset` or `start /affinity` limits how many files it works on at once.
[[nodiscard]] unsigned usable_processors();

}  // namespace kit

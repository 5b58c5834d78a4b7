/*
 * Counts the set bits of the process's affinity mask, or answers 1 where that gives no count.
 */
#include "util/processors.hpp"

#include <bit>
#include <cstdint>

#include <windows.h>

namespace kit {

unsigned usable_processors() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask)) return 1;
    const int count = std::popcount(static_cast<std::uint64_t>(process_mask));
    // Windows gives a zero mask to a process with threads in several processor groups.
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace kit

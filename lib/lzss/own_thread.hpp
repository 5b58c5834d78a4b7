#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace kit {

// Starts `work` on a thread of its own; where none can be had (the system's
// limit on threads, say), the calling thread does it when the result is
// asked for. So work shared out among threads is always done, and in the
// same way: only how much of it goes on at once depends on the threads.
template <class Work>
[[nodiscard]] std::future<std::invoke_result_t<std::decay_t<Work>>> on_own_thread(Work&& work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::forward<Work>(work));
    }
}

}  // namespace kit

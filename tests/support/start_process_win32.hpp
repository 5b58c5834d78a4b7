#pragma once

#include <string>

#include <windows.h>

namespace kit::test {

// Starting a process under Wine now and then fails in Wine's own start-up, before the program runs: such a
// start is tried again, a few times. A program that started is never started again, whatever it did.
// `start` returns whether it succeeded; when it never did, `error` is the Win32 error of its last try.
template <typename Start>
[[nodiscard]] bool start_with_retries(Start start, DWORD& error) {
    constexpr int tries = 3;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (start()) return true;
        error = ::GetLastError();
        ::Sleep(50);
    }
    return false;
}

// "cannot start WHAT (Win32 error N)"
inline std::string start_failure(const std::string& what, DWORD error) {
    return "cannot start " + what + " (Win32 error " + std::to_string(error) + ")";
}

}  // namespace kit::test

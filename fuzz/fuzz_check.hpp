#pragma once

#include <cstdio>
#include <cstdlib>

namespace kit::fuzz {

// A property that must hold for every input: when it does not, the fuzzer stops on this input as a finding,
// saying which property failed.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace kit::fuzz

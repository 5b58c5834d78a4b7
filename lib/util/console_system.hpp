#pragma once

#include <cstdio>

// What console.cpp needs of the system beneath it.
namespace kit {

// Standard output, set up to carry the kit's bytes exactly as they are.
std::FILE* standard_output();

// Called after the report has gone out, so that a user can read it before a
// console window that opened for this program alone closes.
void keep_window_open();

}  // namespace kit

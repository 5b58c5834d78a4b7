#pragma once

#include <cstdio>
#include <string>

namespace kit::test {

// A line as the programs print it with printf.
template <typename... Values>
std::string printed(const char* format, Values... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

}  // namespace kit::test

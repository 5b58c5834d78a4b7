#pragma once

// What the suites of kitinfo share: the streams and their files, and data that compresses.
#include "tests/support/bytes.hpp"
#include "tests/support/stream_files.hpp"

#include <cstddef>
#include <string>

namespace kit::test {

// Data that compresses: repeated words with a counter in them.
inline std::string game_text(std::size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line) text += "SPEAKER " + std::to_string(line % 7) + ": hello there\n";
    text.resize(size);
    return text;
}

}  // namespace kit::test

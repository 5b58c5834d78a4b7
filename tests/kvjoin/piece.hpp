#pragma once

#include "tests/support/bytes.hpp"
#include "tests/support/literal_stream.hpp"

#include <cstdint>
#include <string>

namespace kit::test {

// A piece as drenc could make it: "Lzs1", the original size big-endian, and a stream of literals.
inline std::string piece(const std::string& text) {
    return "Lzs1" + be32(static_cast<std::uint32_t>(text.size())) + literal_stream(text);
}

}  // namespace kit::test

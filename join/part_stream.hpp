#pragma once

#include "stream_form/stream_test.hpp"

#include <cstdint>
#include <span>

namespace kit {

// The kit's one stream test, of a part's bytes in the form the joiner's parts take: a piece is a signed stream, a
// member a size-prefixed one.
[[nodiscard]] Verdict part_verdict(std::span<const std::uint8_t> bytes, StreamKind kind);

}  // namespace kit

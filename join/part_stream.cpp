/*
 * Keeps only the verdict of the shared stream test.
 */
#include "join/part_stream.hpp"

namespace kit {

Verdict part_verdict(std::span<const std::uint8_t> bytes, StreamKind kind) { return test_stream(bytes, kind).verdict; }

}  // namespace kit

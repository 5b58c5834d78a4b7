/*
 * Builds a complete compressed file in memory by encoding the content into a sink and putting a
 * header in front.
 */
#pragma once

#include "lzss/encode_optimal.hpp"
#include "lzss/memory_stream.hpp"
#include "stream_form/stream_form.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit::test {

// What mlenc or drenc writes for `content`: the form's header, then the library's shortest stream.
inline std::string shortest_file(const StreamForm& form, std::span<const std::uint8_t> content) {
    MemorySink sink;
    // A failed encoding marks the test as failed but does not stop it, so a string is still
    // returned.
    EXPECT_FALSE(encode_lzss_optimal(content, form.addressing, sink));
    // The header is given a 32-bit size, so content must stay below 4 GiB.
    const StreamHeader header = make_header(form, static_cast<std::uint32_t>(content.size()));
    return std::string(header.span().begin(), header.span().end()) +
           std::string(sink.bytes().begin(), sink.bytes().end());
}

inline std::string shortest_file(const StreamForm& form, std::string_view content) {
    return shortest_file(form, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
}

}  // namespace kit::test

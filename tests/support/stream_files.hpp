#pragma once

#include "lzss/encode_lzss.hpp"
#include "tests/support/bytes.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// `data` as the encoder that makes the tests' streams codes it, in `addressing`.
inline std::string encoded(std::string_view data, LzssAddressing addressing) {
    const std::vector<std::uint8_t> stream =
        encode_lzss({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, addressing);
    return {stream.begin(), stream.end()};
}

// "Lzs1", the stated original size and the stream, as drext reads it.
inline std::string signed_stream(std::string_view data, std::uint32_t stated_size) {
    return "Lzs1" + be32(stated_size) + encoded(data, LzssAddressing::Absolute);
}
inline std::string signed_stream(std::string_view data) {
    return signed_stream(data, static_cast<std::uint32_t>(data.size()));
}

// The stated original size and the stream, as mlext reads it.
inline std::string size_prefixed(std::string_view data, std::uint32_t stated_size) {
    return le32(stated_size) + encoded(data, LzssAddressing::Relative);
}
inline std::string size_prefixed(std::string_view data) {
    return size_prefixed(data, static_cast<std::uint32_t>(data.size()));
}

// Zero bytes up to the next 2048-byte sector boundary.
inline std::string sector_padded(std::string bytes) {
    bytes.resize((bytes.size() + 2047) / 2048 * 2048, '\0');
    return bytes;
}

}  // namespace kit::test

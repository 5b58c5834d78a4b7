#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// `data` as a stream of literals only, as the decoder reads it: a flag byte of ones before every eight.
template <typename Bytes, typename Data>
Bytes literals_of(const Data& data) {
    Bytes stream;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 8 == 0) stream.push_back(static_cast<typename Bytes::value_type>(0xFF));
        stream.push_back(static_cast<typename Bytes::value_type>(data[i]));
    }
    return stream;
}

inline std::string literal_stream(std::string_view text) { return literals_of<std::string>(text); }
inline std::vector<std::uint8_t> literal_stream(const std::vector<std::uint8_t>& data) {
    return literals_of<std::vector<std::uint8_t>>(data);
}

}  // namespace kit::test

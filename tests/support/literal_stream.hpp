#pragma once

#include <cstddef>
#include <string>

namespace kit::test {

// `text` as a stream of literals only, as the decoder reads it: a flag byte of ones before every eight.
inline std::string literal_stream(const std::string& text) {
    std::string stream;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 8 == 0) stream += '\xFF';
        stream += text[i];
    }
    return stream;
}

}  // namespace kit::test

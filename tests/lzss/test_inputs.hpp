#pragma once

#include "lzss/decode_lzss.hpp"
#include "lzss/memory_stream.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Inputs of every kind the encoders meet, and the decoder that checks them.
namespace kit::test {


using Bytes = std::vector<std::uint8_t>;
using enum LzssAddressing;

inline Bytes decode(const Bytes& stream, std::size_t original_size, LzssAddressing addressing, std::size_t piece) {
    MemorySource source(stream, piece);
    MemorySink sink;
    LzssResult result = decode_lzss(source, static_cast<std::uint32_t>(stream.size()), sink,
                                    static_cast<std::uint32_t>(original_size), addressing);
    EXPECT_FALSE(result.read_error);
    EXPECT_FALSE(result.write_error);
    return sink.bytes();
}

inline Bytes random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// `size` bytes of `period` random bytes over and over.
inline Bytes periodic(std::size_t size, std::size_t period) {
    const Bytes block = random_bytes(period, 5);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = block[i % period];
    return bytes;
}

inline Bytes text(std::size_t size) {
    static const char* const words[] = {"the ", "castle ", "gate ", "opens ", "at ", "dawn", ". ", "\n"};
    std::mt19937 random(11);
    std::string all;
    while (all.size() < size) all += words[random() % std::size(words)];
    return Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
}

struct DataKind {
    const char* name;
    std::function<Bytes(std::size_t)> make;
    friend void PrintTo(const DataKind& kind, std::ostream* out) { *out << kind.name; }
};

inline const DataKind kinds[] = {
    {"Zeros", [](std::size_t size) { return Bytes(size, 0); }},  // all from the zeroed window
    {"Run", [](std::size_t size) { return Bytes(size, 0x41); }},  // references overlapping what they write
    {"Incompressible", [](std::size_t size) { return random_bytes(size, 3); }},
    {"Text", text},
    {"RepeatsInsideWindow", [](std::size_t size) { return periodic(size, 4095); }},
    {"RepeatsAtWindowSize", [](std::size_t size) { return periodic(size, 4096); }},
    {"RepeatsBeyondWindow", [](std::size_t size) { return periodic(size, 4097); }},
};

// `start`, then incompressible bytes up to `size` bytes in all.
inline Bytes starting_with(std::initializer_list<Bytes> start, std::size_t size) {
    Bytes bytes;
    for (const Bytes& part : start) bytes.insert(bytes.end(), part.begin(), part.end());
    const Bytes rest = random_bytes(size - bytes.size(), 12);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Inputs whose header in the signed form ("Lzs1", then the original size big-endian) ends in a part of the
// signature that the first bytes of their shortest stream complete. In either addressing the zeros come from the
// zeroed history, as references of 18 bytes.
inline const Bytes zeros18(18, 0);
// 0x4C7A bytes: the header ends in "Lz"; the flag byte 0x73 (two literals, two references, three literals, a
// reference) and the literal "1" follow.
inline Bytes header_ends_in_lz(std::uint8_t first = '1') {
    return starting_with({{first, 'B'}, zeros18, zeros18, {'C', 'D', 'E'}, zeros18}, 0x4C7A);
}
// 0x4C7A73 bytes: the header ends in "Lzs"; the flag byte 0x31 (a literal, three references, two literals, two
// references) follows.
inline Bytes header_ends_in_lzs() {
    return starting_with({{'A'}, zeros18, zeros18, zeros18, {'B', 'C'}, zeros18, zeros18}, 0x4C7A73);
}

}  // namespace kit::test

// The classic in-place decompressor, the baseline of bench/run.py: the same
// headers and steps as mlext and drext, decoding through getc and putc.
//
//   classic_decoder size-prefixed|signed FILE

#include "bench/classic_lzss.hpp"
#include "stream_form/stream_form.hpp"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Relative, so the output is built in the current directory, whatever folder the input's name
// points into.
constexpr const char* temp_name = "@@TMP@@.DAT";

std::uint32_t read_size(std::FILE* in, bool big_endian) {
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint32_t>(std::getc(in) & 0xFF);
        // Big-endian pushes the earlier bytes up, little-endian places byte i at bit 8 * i: the
        // bytes 00 01 00 00 give 65536 in the first order and 256 in the second.
        size = big_endian ? size << 8 | byte : size | byte << (8 * i);
    }
    return size;
}

int decompress(const char* name, const kit::StreamForm& form) {
    std::FILE* in = std::fopen(name, "rb");
    if (in == nullptr) {
        std::printf("error: can't open %s\n", name);
        return 2;
    }
    std::printf("filename: %s\n", name);
    std::fseek(in, 0, SEEK_END);
    const auto header = static_cast<long>(form.header_length());
    // The decoder counts stream bytes from just behind the header, so the header must not be part
    // of its limit.
    const auto compressed_size = static_cast<std::uint32_t>(std::ftell(in) - header);
    std::fseek(in, 0, SEEK_SET);
    std::printf("compress size: %u(0x%04X)\n", compressed_size, compressed_size);
    std::FILE* out = std::fopen(temp_name, "w+b");
    if (out == nullptr) {
        std::printf("error: can't open tempfile\n");
        return 3;
    }
    // The signature stands before the size, so reading it also moves the file on to the size
    // field.
    if (form.signature) {
        std::array<std::uint8_t, 4> signature{};
        if (std::fread(signature.data(), 1, signature.size(), in) != signature.size() || signature != *form.signature) {
            return 0;
        }
    }
    const std::uint32_t original_size = read_size(in, form.big_endian_size);
    std::printf("original size: %u(0x%04X)\n", original_size, original_size);
    kit::bench::classic_decode([in] { return std::getc(in); }, compressed_size,
                               [out](std::uint8_t byte) { std::putc(byte, out); }, original_size, form.addressing);
    std::printf("\ncomplete.\n");
    std::fclose(in);
    // The order protects the input: closing flushes the last buffered output, and if that fails
    // the short circuit leaves the original in place. The original goes before the rename because
    // on some platforms rename does not replace an existing file.
    if (std::fclose(out) != 0 || std::remove(name) != 0 || std::rename(temp_name, name) != 0) return 4;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "size-prefixed") != 0 && std::strcmp(argv[1], "signed") != 0)) {
        std::printf("usage: classic_decoder size-prefixed|signed FILE\n");
        return 1;
    }
    return decompress(argv[2], std::strcmp(argv[1], "signed") == 0 ? kit::signed_form : kit::size_prefixed_form);
}

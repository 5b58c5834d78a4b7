// The baseline of bench/run.py for mlenc and drenc: the lazy hash-chain
// encoder that made the samples, as a command. Reads FILE whole, then writes
// the header of FORM and the lazy encoder's stream back over it.
//
//   lazy_encoder size-prefixed FILE
//   lazy_encoder signed FILE

#include "lzss/encode_lzss.hpp"
#include "stream_form/stream_form.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    using namespace kit;
    if (argc != 3 || (std::strcmp(argv[1], "size-prefixed") != 0 && std::strcmp(argv[1], "signed") != 0)) {
        std::fputs("usage: lazy_encoder size-prefixed|signed FILE\n", stderr);
        return 2;
    }
    const StreamForm& form = std::strcmp(argv[1], "signed") == 0 ? signed_form : size_prefixed_form;
    std::FILE* in = std::fopen(argv[2], "rb");
    if (in == nullptr) return 1;
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> block(1 << 20);
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;) {
        input.insert(input.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    std::fclose(in);
    const std::vector<std::uint8_t> stream = encode_lzss(input, form.addressing);
    const StreamHeader header = make_header(form, static_cast<std::uint32_t>(input.size()));
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    const bool written = std::fwrite(header.bytes.data(), 1, header.length, out) == header.length &&
                         std::fwrite(stream.data(), 1, stream.size(), out) == stream.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}

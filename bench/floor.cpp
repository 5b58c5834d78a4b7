// The least that a program reading a file whole and writing it out can cost,
// the baseline of bench/run.py for kvcut, mlcut and undelta: read FILE into
// fresh memory, then write its bytes as COUNT new files of equal size, or
// back over FILE itself, which drops its old content as every writer in
// place must.
//
//   floor FILE COUNT
//   floor FILE --over

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool write_file(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr) return false;
    // Unbuffered, each file is a single write, as the programs make it.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const bool written = std::fwrite(bytes, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const bool over = argc == 3 && std::strcmp(argv[2], "--over") == 0;
    if (argc != 3 || (!over && std::atol(argv[2]) < 1)) {
        std::printf("usage: floor FILE COUNT\n       floor FILE --over\n");
        return 1;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr || std::setvbuf(in, nullptr, _IONBF, 0) != 0 || std::fseek(in, 0, SEEK_END) != 0) return 2;
    const auto size = static_cast<std::size_t>(std::ftell(in));
    std::rewind(in);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (std::fread(bytes.get(), 1, size, in) != size) return 2;
    std::fclose(in);
    if (over) return write_file(argv[1], bytes.get(), size) ? 0 : 3;
    const auto count = static_cast<std::size_t>(std::atol(argv[2]));
    for (std::size_t i = 0, start = 0; i < count; ++i) {
        const std::size_t end = size / count * (i + 1) + (i + 1 == count ? size % count : 0);
        if (!write_file("floor" + std::to_string(i) + ".bin", bytes.get() + start, end - start)) return 3;
        start = end;
    }
    return 0;
}

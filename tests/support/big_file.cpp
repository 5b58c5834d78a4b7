/*
 * Helpers for tests on files too large to hold in memory, and for looking into folders. put_sparse
 * makes a large file by writing only its two ends, holds_runs checks one block by block against a
 * list of repeated bytes, and bytes_at reads a small part of one.
 */
#include "tests/support/big_file.hpp"

#include "tests/support/temp_dir.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kit::test {

void put_sparse(const std::filesystem::path& path, std::uint64_t size, std::string_view start,
                std::string_view end) {
    // The order matters: write the start, let resize_file fill up to the size with zeros, then lay
    // the end over the last bytes. The size must not be below either part, as resizing would cut
    // the start and the unsigned subtraction below would wrap.
    write_bytes(path, start);
    std::filesystem::resize_file(path, size);
    if (end.empty()) return;
    // Opened for reading too, because out alone would empty the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(size - end.size()));
    file.write(end.data(), static_cast<std::streamsize>(end.size()));
    // Closed before the check, so that a failure to flush is seen as well.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

testing::AssertionResult holds_runs(const std::filesystem::path& path, const std::vector<Run>& runs) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return testing::AssertionFailure() << "cannot read " << path;
    // Blocks of 1 MiB: a run of 2,500,000 bytes is read as two full blocks and one of 402,848.
    std::vector<char> block(1 << 20);
    std::uint64_t offset = 0;
    for (const Run& run : runs) {
        for (std::uint64_t left = run.count; left > 0;) {
            const auto size = static_cast<std::streamsize>(std::min<std::uint64_t>(left, block.size()));
            // "About", because the offset is that of the block's start.
            if (!file.read(block.data(), size)) return testing::AssertionFailure() << "ends at about " << offset;
            // The cast matters where char is signed: 0xFF would compare as -1.
            const auto* other = std::find_if(block.data(), block.data() + size, [&](char byte) {
                return static_cast<std::uint8_t>(byte) != run.byte;
            });
            if (other != block.data() + size) {
                return testing::AssertionFailure() << "byte " << offset + static_cast<std::uint64_t>(other - block.data())
                                                   << " is " << int(static_cast<std::uint8_t>(*other)) << ", not "
                                                   << int(run.byte);
            }
            offset += static_cast<std::uint64_t>(size);
            left -= static_cast<std::uint64_t>(size);
        }
    }
    // The runs must cover the whole file; with no runs, it must be empty.
    if (file.peek() != std::ifstream::traits_type::eof()) return testing::AssertionFailure() << "goes on past " << offset;
    return testing::AssertionSuccess();
}

std::string bytes_at(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    // Cut to what was read: offset 8 and count 4 in a ten-byte file give two bytes, and a file
    // that cannot be opened gives none.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

std::vector<std::string> entry_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kit::test

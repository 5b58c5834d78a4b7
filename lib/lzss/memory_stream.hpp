#pragma once

#include "lzss/decode_lzss.hpp"

#include <algorithm>
#include <vector>

namespace kit {

// A stream held in memory, handed out in reads of at most `read_size` bytes so
// that a caller can be made to see every way a read can split its data.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes, std::size_t read_size = SIZE_MAX)
        : bytes_(bytes), read_size_(read_size) {}

    std::error_code read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        count = std::min({buffer.size(), bytes_.size(), read_size_});
        std::copy_n(bytes_.begin(), count, buffer.begin());
        bytes_ = bytes_.subspan(count);
        return {};
    }

    [[nodiscard]] std::size_t left() const { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t read_size_;
};

class MemorySink final : public ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return {};
    }

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kit

#pragma once

#include "lzss/decode_lzss.hpp"
#include "util/file.hpp"

namespace kit {

// The codec's source and sink on an open file, for every command that streams a file through it.
class FileSource final : public ByteSource {
public:
    explicit FileSource(File& file) : file_(file) {}
    std::error_code read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        return file_.read_some(buffer, count);
    }

private:
    File& file_;
};

class FileSink final : public ByteSink {
public:
    explicit FileSink(File& file) : file_(file) {}
    std::error_code write(std::span<const std::uint8_t> bytes) override { return file_.write_all(bytes); }

private:
    File& file_;
};

}  // namespace kit

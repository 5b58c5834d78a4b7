#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// Which way a result is put in place, and when this one: util/replacement_file.hpp.

struct WriteFileResult {
    enum class Step { done, create, write };
    Step failed_step = Step::done;
    std::error_code error;

    explicit operator bool() const { return failed_step != Step::done; }
};

// Creates or truncates `path` and writes `bytes` to it in full. A file whose
// writing failed is closed and left with the bytes that reached it.
[[nodiscard]] WriteFileResult write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kit

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Bytes as lower-case hexadecimal digits, two a byte, the first byte first: how the kit writes bytes into text
// that keeps only valid UTF-8 as it is (JSON), and checksums.
[[nodiscard]] std::string hex_of_bytes(std::string_view bytes);
// The bytes of hex_of_bytes's form; nothing for any other text.
[[nodiscard]] std::optional<std::string> bytes_of_hex(std::string_view hex);

}  // namespace kit

#pragma once

#include "util/file.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// A new file beside `target` that takes the target's place only once it is
// complete, so that a failure at any step leaves the target as it was and
// nothing behind.
class ReplacementFile {
public:
    static ReplacementFile create_beside(const std::string& target, std::error_code& error);

    ReplacementFile(ReplacementFile&&) noexcept = default;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // removes the new file unless it was committed

    [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes) { return file_.write_all(bytes); }

    // Gives the new file `mode`, closes it and renames it over the target,
    // provided the target is still the file `expected` names.
    [[nodiscard]] std::error_code commit(std::uint32_t mode, const FileIdentity& expected);

private:
    ReplacementFile(std::string target, std::string path, File file);

    std::string target_;
    std::string path_;
    File file_;  // open until committed
};

// Renames `from` over `to`, provided `to` is still the file `expected` names.
[[nodiscard]] std::error_code rename_over_same(const std::string& from, const std::string& to,
                                               const FileIdentity& expected);

}  // namespace kit

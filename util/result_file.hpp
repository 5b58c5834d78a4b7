#pragma once

#include "util/file.hpp"
#include "util/removed_on_signal.hpp"
#include "util/replacement_file.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// Where a program puts a result it has built: an existing target is replaced only by the complete result (its
// mode kept, and only while it is still the file its status names); an absent one is created exclusively and
// removed again unless committed, or when a signal ends the run. Either way a failure leaves the target as it was.
class ResultFile {
public:
    // `existing` is the target's status, or nothing when there is no target yet.
    static ResultFile open(const std::string& target, const std::optional<FileStatus>& existing,
                           std::error_code& error);

    ResultFile(ResultFile&&) noexcept = default;
    ResultFile& operator=(ResultFile&&) = delete;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ~ResultFile();

    [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes);
    // `held` as ReplacementFile::commit takes it, for an existing target.
    [[nodiscard]] std::error_code commit(File* held = nullptr);

private:
    ResultFile(std::string target, std::optional<FileStatus> existing);

    std::string target_;
    std::optional<FileStatus> existing_;
    std::optional<ReplacementFile> replacement_;  // when there is a target to replace
    File created_;  // when there is none: the new target itself, open until committed
    std::unique_ptr<RemovedOnSignal> guard_;  // of the new target, which a signal must not leave half written
};

// Writes `bytes` as the whole of `target` through a ResultFile.
[[nodiscard]] std::error_code write_result(const std::string& target, const std::optional<FileStatus>& existing,
                                           std::span<const std::uint8_t> bytes);

}  // namespace kit

#pragma once

#include "util/file.hpp"
#include "util/replacement_file.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// Where a program puts a result it has built: under a hidden name beside the target until it is complete and
// on the disk. An existing target is then replaced by it (its mode kept, and only while it is still the file its
// status names); an absent one is given its name only while nothing has taken that name meanwhile, so that no
// file is ever replaced unseen. Either way a failure, or a signal that ends the run, leaves the target as it was
// and nothing beside it; a kill can leave only the hidden `.kit-XXXXXX`, never part of a result under its name.
class ResultFile {
public:
    // `existing` is the target's status, or nothing when there is no target yet.
    static ResultFile open(const std::string& target, const std::optional<FileStatus>& existing,
                           std::error_code& error);

    ResultFile(ResultFile&&) noexcept = default;
    ResultFile& operator=(ResultFile&&) = delete;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ~ResultFile() = default;  // a result not committed is removed with its ReplacementFile

    [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes) { return file_.write_all(bytes); }
    // The new file, for a writer of its own (FileWriterThread).
    [[nodiscard]] File& file() { return file_.file(); }
    // `held` as ReplacementFile::commit takes it, for an existing target.
    [[nodiscard]] std::error_code commit(File* held = nullptr);

private:
    ResultFile(std::string target, std::optional<FileStatus> existing, ReplacementFile file);

    std::string target_;
    std::optional<FileStatus> existing_;
    ReplacementFile file_;
};

// Writes `bytes` as the whole of `target` through a ResultFile; `held` as ResultFile::commit takes it.
[[nodiscard]] std::error_code write_result(const std::string& target, const std::optional<FileStatus>& existing,
                                           std::span<const std::uint8_t> bytes, File* held = nullptr);

// Writes `bytes` as the whole of `output`, a name the user gave for a result, as an open of it for writing would
// have written it but never truncating a file before every byte of the result is safe: an existing file is
// replaced by the complete result and a new one takes its name only then, through write_result. A symbolic link
// stays, and the file it leads to is replaced. A pipe or a device holds nothing to lose and is written as it is
// (`undelta X.DLT /dev/stdout`). When `output` is another name of the file the result was made from, `read` is
// that file as it was read and `held` the file held since: it is replaced only as `read` found it.
[[nodiscard]] std::error_code write_named_output(const std::string& output, std::span<const std::uint8_t> bytes,
                                                 const FileStatus* read = nullptr, File* held = nullptr);

// What a run reports after "NAME: " for a result that failed: "cannot write: " and the system's text, what kept
// a new target from taking its name (a file that took it meanwhile, a file system that cannot), or a target
// changed since it was read.
[[nodiscard]] std::string result_failure_text(std::error_code error);

}  // namespace kit

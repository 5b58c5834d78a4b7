#pragma once

#include "util/file.hpp"
#include "util/removed_on_signal.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace kit {

// A new file beside `target` that takes the target's place only once it is
// complete and on the disk, so that a failure at any step, or a signal that
// ends the run, leaves the target as it was and nothing behind.
class ReplacementFile {
public:
    // `access` is the new file's as it is made: one that replaces a target takes the target's permissions when
    // committed, one that is to be a new file is made as any new file of the runner's.
    static ReplacementFile create_beside(const std::string& target, std::error_code& error,
                                         NewFileAccess access = NewFileAccess::runner_only);

    ReplacementFile(ReplacementFile&&) noexcept = default;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // removes the new file unless it was committed

    [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes) { return file_.write_all(bytes); }
    // The new file, open for reading too, so that what was written can be checked before it is committed.
    [[nodiscard]] File& file() { return file_; }
    // The new file's name, in the target's folder.
    [[nodiscard]] const std::string& path() const { return path_; }

    // Gives the new file the owner, group and mode of `target` (as far as
    // File::take_permissions can), syncs it and renames it over the target,
    // provided the target is still the file `target` describes, with the same
    // size and times (changed_meanwhile() when not); then syncs the folder.
    // `held` is the target held open since it was read (File::open_to_replace),
    // let go of just before the rename where it would stop it.
    [[nodiscard]] std::error_code commit(const FileStatus& target, File* held = nullptr);

private:
    ReplacementFile(std::string target, std::string path, File file);

    std::string target_;
    std::string path_;
    File file_;  // open until committed
    std::unique_ptr<RemovedOnSignal> guard_;
};

// Moves `file`, open by the name `from`, over `to` for good: syncs it, renames
// it provided `to` is still the file `expected` describes, as commit checks it,
// and syncs the folder. An error means `to` was left as it was.
[[nodiscard]] std::error_code move_over_same(File& file, const std::string& from, const std::string& to,
                                             const FileStatus& expected, File* held = nullptr);

}  // namespace kit

#include "util/replacement_file.hpp"

#include "util/path_parts.hpp"

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace kit {
namespace {

// Whether `path` still names the file as it was read, changed_meanwhile() when not; then lets go of the file held
// where it would stop the replacement that follows at once.
std::error_code still_as_read(const std::string& path, const FileStatus& read, File* held) {
    FileStatus now;
    if (auto error = path_status(path, now)) return error;
    if (!unchanged_since(read, now)) return changed_meanwhile();
    if (held) let_go_for_replacement(*held);
    return {};
}

// Copies `file` beside `to`, which no rename from another file system reaches, and moves the copy over it.
std::error_code copy_over(File& file, const std::string& from, const std::string& to, const FileStatus& expected,
                          File* held) {
    std::error_code error = file.rewind();
    if (error) return error;
    ReplacementFile replacement = ReplacementFile::create_beside(to, error);
    if (error) return error;
    std::vector<std::uint8_t> buffer(256 * 1024);
    for (;;) {
        std::size_t count = 0;
        if ((error = file.read_some(buffer, count))) return error;
        if (count == 0) break;
        if ((error = replacement.write_all({buffer.data(), count}))) return error;
    }
    if ((error = replacement.commit(expected, held))) return error;
    // `to` holds the content now; a file that will not go from `from` is only clutter.
    (void)file.remove(from);
    return {};
}

}  // namespace

ReplacementFile ReplacementFile::create_beside(const std::string& target, std::error_code& error,
                                               NewFileAccess access) {
    // In the target's folder, so that the rename is one step on one file system.
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string folder = folder_of(target);
    // Up to the constructor's record of the new file, which the return makes before this ends.
    const SignalsHeld held;
    for (int attempt = 0;; ++attempt) {
        std::string path = folder + hidden_name(random);
        File file = File::create_new(path, error, access);
        if (error != std::errc::file_exists || attempt == 99) return {target, std::move(path), std::move(file)};
    }
}

ReplacementFile::ReplacementFile(std::string target, std::string path, File file)
    : target_(std::move(target)), path_(std::move(path)), file_(std::move(file)), pending_(file_.is_open()) {
    FileStatus status;
    if (file_.is_open() && !file_.status(status)) guard_ = std::make_unique<RemovedOnSignal>(path_, status.identity);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      file_(std::move(other.file_)),
      pending_(std::exchange(other.pending_, false)),
      guard_(std::move(other.guard_)) {}

ReplacementFile::~ReplacementFile() {
    // Only a file this object created and did not hand over is removed; the target is intact either way.
    if (!pending_) return;
    file_ = File();
    (void)remove_file(path_);
}

std::error_code ReplacementFile::commit(const FileStatus& target, File* held) {
    std::error_code error = make_durable(target);
    if (!error) error = take_place(target, held);
    if (error) {
        (void)remove_file(path_);
        pending_ = false;
        return error;
    }
    // The result has taken the target's place whatever the folder's sync says, and a failure reported now would
    // claim the target was left as it was.
    (void)sync_folder_of(target_);
    return {};
}

std::error_code ReplacementFile::make_durable(const FileStatus& target) {
    if (std::error_code error = file_.take_permissions(target)) {
        (void)file_.close();  // the file goes with this object; the failure that matters is the first
        return error;
    }
    return finish_durable();
}

std::error_code ReplacementFile::start_durable(const FileStatus& target) {
    std::error_code error = file_.take_permissions(target);
    if (!error) file_.start_write_back();
    return error;
}

std::error_code ReplacementFile::finish_durable() {
    std::error_code error = file_.sync();
    // Closed before the rename, so that a failure it reports still leaves the target as it was.
    if (std::error_code closed = file_.close(); !error) error = closed;
    return error;
}

std::error_code ReplacementFile::take_place(const FileStatus& target, File* held) {
    std::error_code error = still_as_read(target_, target, held);
    if (!error) error = rename_over(path_, target_);
    if (error) return error;
    pending_ = false;
    if (guard_) guard_->release();
    return {};
}

void ReplacementFile::let_go() {
    pending_ = false;
    if (guard_) guard_->release();
}

void sync_folders_of(std::span<const std::string> targets) {
    std::set<std::string> synced;
    for (const std::string& target : targets) {
        if (synced.insert(folder_of(target)).second) (void)sync_folder_of(target);
    }
}

std::error_code move_over_same(File& file, const std::string& from, const std::string& to, const FileStatus& expected,
                               File* held) {
    if (auto error = file.take_permissions(expected)) return error;
    if (auto error = file.sync()) return error;
    if (auto error = still_as_read(to, expected, held)) return error;
    if (auto error = file.rename(from, to)) {
        return error == std::errc::cross_device_link ? copy_over(file, from, to, expected, held) : error;
    }
    (void)sync_folder_of(to);  // as in ReplacementFile::commit
    return {};
}

}  // namespace kit

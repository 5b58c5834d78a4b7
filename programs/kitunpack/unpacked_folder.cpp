#include "kitunpack/unpacked_folder.hpp"

#include "util/folder.hpp"
#include "util/path_parts.hpp"

#include <random>
#include <utility>

namespace kit {

UnpackedFolder UnpackedFolder::make_beside(const std::string& target, std::error_code& error) {
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string folder = folder_of(target);
    for (int attempt = 0;; ++attempt) {
        std::string path = folder + hidden_name(random);
        error = make_new_folder(path);
        if (!error) return {target, std::move(path)};
        if (error != std::errc::file_exists || attempt == 99) return {target, {}};
    }
}

UnpackedFolder::UnpackedFolder(UnpackedFolder&& other) noexcept
    : target_(std::move(other.target_)), path_(std::exchange(other.path_, {})), files_(std::move(other.files_)) {}

UnpackedFolder::~UnpackedFolder() { discard(); }

void UnpackedFolder::discard() {
    if (path_.empty()) return;
    // Only what this run made is removed, so a folder that still holds anything else stays.
    for (const std::string& file : files_) (void)remove_file(inside(file));
    (void)remove_empty_folder(path_);
    path_.clear();
    files_.clear();
}

std::string UnpackedFolder::inside(std::string_view name) const { return path_ + "/" + std::string(name); }

File UnpackedFolder::create(const std::string& name, std::error_code& error) {
    File file = File::create_new(inside(name), error, NewFileAccess::as_a_new_file);
    if (!error) files_.push_back(name);
    return file;
}

std::error_code UnpackedFolder::finish_file(File& file) {
    std::error_code error = file.sync();
    // Closed whatever the sync said, and a failure of either is the file's.
    const std::error_code closed = file.close();
    return error ? error : closed;
}

std::error_code UnpackedFolder::publish() {
    // The entries of the files, then the folder's own entry under its new name, each on the disk in turn.
    if (auto error = sync_folder_of(inside("."))) return error;
    if (auto error = move_to_new_name(path_, target_)) return error;
    path_.clear();
    // The folder has its name whatever the sync of its parent says, and a failure reported now would claim there
    // was none.
    (void)sync_folder_of(target_);
    return {};
}

}  // namespace kit

#include "util/replacement_file.hpp"

#include <utility>

namespace kit {

ReplacementFile ReplacementFile::create_beside(const std::string& target, std::error_code& error) {
    // The name only extends the target's, so the new file lies in the target's directory.
    for (int attempt = 0;; ++attempt) {
        std::string path = target + ".tmp" + (attempt == 0 ? "" : std::to_string(attempt));
        File file = File::create_new(path, error);
        if (error != std::errc::file_exists || attempt == 99) return {target, std::move(path), std::move(file)};
    }
}

ReplacementFile::ReplacementFile(std::string target, std::string path, File file)
    : target_(std::move(target)), path_(std::move(path)), file_(std::move(file)) {}

ReplacementFile::~ReplacementFile() {
    // Only a file this object created and did not hand over is removed; the target is intact either way.
    if (!file_.is_open()) return;
    file_ = File();
    (void)remove_file(path_);
}

std::error_code ReplacementFile::commit(std::uint32_t mode, const FileIdentity& expected) {
    // Some file systems keep no permission bits; the content matters more than the mode.
    (void)file_.set_mode(mode);
    std::error_code error = file_.close();
    if (!error) error = rename_over_same(path_, target_, expected);
    if (error) (void)remove_file(path_);
    return error;
}

std::error_code rename_over_same(const std::string& from, const std::string& to, const FileIdentity& expected) {
    FileStatus status;
    if (auto error = path_status(to, status)) return error;
    if (status.identity != expected) return std::make_error_code(std::errc::device_or_resource_busy);
    return rename_over(from, to);
}

}  // namespace kit

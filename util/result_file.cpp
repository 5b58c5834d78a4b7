#include "util/result_file.hpp"

#include <utility>

namespace kit {

ResultFile ResultFile::open(const std::string& target, const std::optional<FileStatus>& existing,
                            std::error_code& error) {
    ResultFile result(target, existing);
    if (existing) {
        result.replacement_.emplace(ReplacementFile::create_beside(target, error));
    } else {
        // Exclusive, so that a file that appeared since the target was looked at is never overwritten.
        result.created_ = File::create_new(target, error);
        FileStatus status;
        if (!error && !result.created_.status(status)) {
            result.guard_ = std::make_unique<RemovedOnSignal>(target, status.identity);
        }
    }
    return result;
}

ResultFile::ResultFile(std::string target, std::optional<FileStatus> existing)
    : target_(std::move(target)), existing_(std::move(existing)) {}

ResultFile::~ResultFile() {
    if (!created_.is_open()) return;
    created_ = File();
    (void)remove_file(target_);
}

std::error_code ResultFile::write_all(std::span<const std::uint8_t> bytes) {
    return replacement_ ? replacement_->write_all(bytes) : created_.write_all(bytes);
}

std::error_code ResultFile::commit(File* held) {
    if (replacement_) return replacement_->commit(*existing_, held);
    // Made exclusively, the new file is private to its owner until it is whole; then it gets the bits of any
    // file the runner creates. Some file systems keep no permission bits; the content matters more.
    (void)created_.set_mode(new_file_mode());
    std::error_code error = created_.sync();
    if (std::error_code closed = created_.close(); !error) error = closed;
    if (error) {
        (void)remove_file(target_);
        return error;
    }
    if (guard_) guard_->release();
    return {};
}

std::error_code write_result(const std::string& target, const std::optional<FileStatus>& existing,
                             std::span<const std::uint8_t> bytes) {
    std::error_code error;
    ResultFile result = ResultFile::open(target, existing, error);
    if (error) return error;
    if ((error = result.write_all(bytes))) return error;
    return result.commit();
}

}  // namespace kit

#include "util/result_file.hpp"

#include "util/followed_path.hpp"
#include "util/os_error.hpp"
#include "util/write_file.hpp"

#include <utility>

namespace kit {

ResultFile ResultFile::open(const std::string& target, const std::optional<FileStatus>& existing,
                            std::error_code& error) {
    // A replacement takes the target's permissions once complete; a new target is made as any new file is, so
    // that the umask and a folder's default ACL apply.
    const NewFileAccess access = existing ? NewFileAccess::runner_only : NewFileAccess::as_a_new_file;
    return {target, existing, ReplacementFile::create_beside(target, error, access)};
}

ResultFile::ResultFile(std::string target, std::optional<FileStatus> existing, ReplacementFile file)
    : target_(std::move(target)), existing_(std::move(existing)), file_(std::move(file)) {}

std::error_code ResultFile::commit(File* held) {
    if (existing_) return file_.commit(*existing_, held);
    std::error_code error = file_.file().sync();
    // Closed before it takes its name, so that a failure the close reports still leaves no result.
    if (std::error_code closed = file_.file().close(); !error) error = closed;
    if (!error) error = move_to_new_name(file_.path(), target_);
    if (error) {
        (void)remove_file(file_.path());
        return error;
    }
    file_.let_go();
    // The result has its name whatever the folder's sync says, and a failure reported now would claim there was
    // none.
    (void)sync_folder_of(target_);
    return {};
}

std::error_code write_result(const std::string& target, const std::optional<FileStatus>& existing,
                             std::span<const std::uint8_t> bytes, File* held) {
    std::error_code error;
    ResultFile result = ResultFile::open(target, existing, error);
    if (error) return error;
    if ((error = result.write_all(bytes))) return error;
    return result.commit(held);
}

std::error_code write_named_output(const std::string& output, std::span<const std::uint8_t> bytes,
                                   const FileStatus* read, File* held) {
    FileStatus status;
    if (std::error_code error = path_status(output, status)) {
        if (error != std::errc::no_such_file_or_directory) return error;
        return write_result(output, std::nullopt, bytes);
    }
    if (!status.regular) return write_file(output, bytes).error;
    std::string target;
    if (std::error_code error = followed_path(output, target)) return error;
    return read ? write_result(target, *read, bytes, held) : write_result(target, status, bytes);
}

std::string result_failure_text(std::error_code error) {
    if (error == std::errc::file_exists) {
        return "exists already: another file took the name during the run; nothing was replaced";
    }
    if (error == std::errc::operation_not_supported) {
        return "cannot write: the file system can neither rename without replacing nor make hard links; nothing "
               "was written";
    }
    if (error == changed_meanwhile()) return "cannot replace: " + os_error_text(error);
    return "cannot write: " + os_error_text(error);
}

}  // namespace kit

/*
 * Supplies the part of file handling that is the same on every system. Two conditions of the kit's
 * own travel as std::error_code under one category, so callers pass them on like OS errors. The
 * exact read and the size check rest on read_some and status.
 */
#include "util/file.hpp"

namespace kit {
namespace {

// Starts at 1, since an error_code of value 0 tests as no error.
enum class FileCondition { changed_meanwhile = 1, in_use_by_another_run };

class FileConditionCategory final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "kit file"; }
    [[nodiscard]] std::string message(int condition) const override {
        return condition == static_cast<int>(FileCondition::changed_meanwhile) ? "the file was changed meanwhile"
                                                                                : "in use by another run";
    }
};

// Categories compare by address and error codes point to theirs, so one object serves both
// conditions.
const FileConditionCategory file_condition_category;

}  // namespace

bool unchanged_since(const FileStatus& read, const FileStatus& now) {
    return now.identity == read.identity && now.size == read.size && now.modified == read.modified &&
           now.changed == read.changed;
}

std::error_code changed_meanwhile() {
    return {static_cast<int>(FileCondition::changed_meanwhile), file_condition_category};
}

std::error_code in_use_by_another_run() {
    return {static_cast<int>(FileCondition::in_use_by_another_run), file_condition_category};
}

std::error_code File::read_exact(std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        std::size_t count = 0;
        if (auto error = read_some(buffer, count)) return error;
        // read_some reports the end of the file as success with 0 bytes; without this the loop
        // would never finish.
        if (count == 0) return std::make_error_code(std::errc::io_error);
        buffer = buffer.subspan(count);
    }
    return {};
}

std::error_code File::check_size(std::uint64_t size) const {
    FileStatus now;
    if (std::error_code error = status(now)) return error;
    return now.size == size ? std::error_code{} : std::make_error_code(std::errc::io_error);
}

}  // namespace kit

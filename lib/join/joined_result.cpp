/*
 * Hands a result's bytes to its writer and puts the file in place at the end; error_ guards each
 * step, as writer_ exists only when opening left it unset.
 */
#include "join/joined_result.hpp"

#include "util/console.hpp"
#include "util/file_line.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kit {

JoinedResult::JoinedResult(std::string target, const std::optional<FileStatus>& existing)
    : target_(std::move(target)), file_(ResultFile::open(target_, existing, error_)) {
    if (!error_) writer_.emplace(*file_);
}

void JoinedResult::write(std::span<const std::uint8_t> bytes) {
    if (!error_) writer_->write(bytes);
}

void JoinedResult::write_zeros(std::uint64_t count) {
    static constexpr std::array<std::uint8_t, 4096> zeros{};
    while (count > 0 && !error_) {
        // 10000 zeros go out as 4096, 4096 and 1808.
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
        write(std::span(zeros).first(size));
        count -= size;
    }
}

bool JoinedResult::publish(std::string_view listing, File* held) {
    print(listing);
    if (!flush_console()) return false;
    // commit() runs only once finish() has waited for the writer without a failure, so a result
    // with missing bytes does not replace the target.
    if (!error_) error_ = writer_->finish();
    if (!error_) error_ = file_->commit(held);
    if (error_) {
        print_file_line(target_, result_failure_text(error_));
        return false;
    }
    return true;
}

}  // namespace kit

#pragma once

#include "join/background_writer.hpp"
#include "util/file.hpp"
#include "util/result_file.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace kit {

// A joined result, written to its ResultFile while its parts are read. A failure to write it is kept, not
// reported at once: the parts are still read and checked, so that a run reports what it would have reported
// had it built the result first, and the failure follows the listing. Until publish() the target is as it was,
// and a result dropped unpublished leaves nothing behind. A large result is written on a thread of its own
// (BackgroundWriter) while its parts are read.
class JoinedResult {
public:
    JoinedResult(std::string target, const std::optional<FileStatus>& existing);

    void write(std::span<const std::uint8_t> bytes);
    // Zero bytes, `count` of them.
    void write_zeros(std::uint64_t count);

    // Prints the listing of the result and flushes it, then puts the result in the target's place. A listing that
    // cannot be written leaves the target as it was, so that a failed run never hides a changed file; a failed
    // write, or a target changed since it was read, is reported on a line of its own. `held` is the target as
    // ResultFile::commit takes it. True when the result is in place and listed.
    [[nodiscard]] bool publish(std::string_view listing, File* held = nullptr);

private:
    std::string target_;
    std::error_code error_;  // the failure to open the result, or the first to write it; set before file_ is
    std::optional<ResultFile> file_;
    std::optional<BackgroundWriter> writer_;  // of file_, once it is open; gone before it
};

}  // namespace kit

#include "join/part_file.hpp"

#include "util/os_error.hpp"

namespace kit {
namespace {

std::string cannot_read(std::error_code error) { return "cannot read: " + os_error_text(error); }

}  // namespace

std::optional<std::string> read_part(const std::string& path, const FileStatus& seen, std::span<std::uint8_t> slot) {
    const std::string changed = "changed while it was read";
    std::error_code error;
    File file = File::open_read(path, error);
    if (error) return cannot_read(error);
    // Checked on the open file: another file put in its place meanwhile (or a pipe) is never read.
    FileStatus status;
    if ((error = file.status(status))) return cannot_read(error);
    if (!status.regular || status.identity != seen.identity || status.size != slot.size()) return changed;
    if ((error = file.read_exact(slot))) return cannot_read(error);
    std::uint8_t extra = 0;
    std::size_t count = 0;
    if ((error = file.read_some({&extra, 1}, count))) return cannot_read(error);
    if (count != 0) return changed;
    return std::nullopt;
}

}  // namespace kit

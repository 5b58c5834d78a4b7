// The least that decoding many files in place and durably can cost, the baseline of bench/run.py for mlext and
// drext given many names: for each FILE, reads the size its header says it decodes to and writes that many
// bytes into a new file beside it, which then takes FILE's name. As a careful batch does, up to 64 files at a
// time are written, then synced together (the writing back of every one started before any is waited for),
// then renamed; the folder is synced once, last. A file without the form's header is left as it is.
//
//   batch_floor size-prefixed|signed FILE...
//
// POSIX, and Linux for starting the writing back: the bench runs there.

#include "stream_form/stream_form.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t files_at_once = 64;

struct Written {
    std::string name;
    std::string temporary;
    int descriptor;
};

bool failed(const std::string& what, const std::string& name) {
    std::printf("batch_floor: %s %s: %s\n", what.c_str(), name.c_str(), std::strerror(errno));
    return false;
}

std::optional<std::uint32_t> decoded_size(const std::string& name, const kit::StreamForm& form) {
    const int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::nullopt;
    std::array<std::uint8_t, 8> header{};
    const auto got = ::read(in, header.data(), form.header_length());
    ::close(in);
    if (got != static_cast<ssize_t>(form.header_length())) return std::nullopt;
    return kit::read_original_size(form, std::span(header).first(form.header_length()));
}

bool write_all(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto wrote = ::write(descriptor, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Writes `size` bytes into NAME's temporary file and starts writing them back, leaving the file open.
std::optional<Written> write_result(const std::string& name, std::size_t size, std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < size) bytes.resize(size, 0x5A);
    Written result{name, name + ".floor", -1};
    result.descriptor = ::open(result.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (result.descriptor < 0) {
        failed("cannot make", result.temporary);
        return std::nullopt;
    }
    if (!write_all(result.descriptor, std::span(bytes).first(size)) ||
        ::sync_file_range(result.descriptor, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) {
        failed("cannot write", result.temporary);
        ::close(result.descriptor);
        return std::nullopt;
    }
    return result;
}

bool sync_and_rename(std::vector<Written>& group) {
    bool ok = true;
    for (const Written& file : group) {
        if (::fsync(file.descriptor) != 0) ok = failed("cannot sync", file.temporary);
        if (::close(file.descriptor) != 0) ok = failed("cannot close", file.temporary);
    }
    for (const Written& file : group) {
        if (ok && ::rename(file.temporary.c_str(), file.name.c_str()) != 0) ok = failed("cannot rename", file.name);
    }
    group.clear();
    return ok;
}

bool sync_folder() {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return failed("cannot open", ".");
    const bool synced = ::fsync(folder) == 0 || failed("cannot sync", ".");
    return ::close(folder) == 0 && synced;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "size-prefixed") != 0 && std::strcmp(argv[1], "signed") != 0)) {
        std::printf("usage: batch_floor size-prefixed|signed FILE...\n");
        return 1;
    }
    const kit::StreamForm& form = std::strcmp(argv[1], "signed") == 0 ? kit::signed_form : kit::size_prefixed_form;
    std::vector<std::uint8_t> bytes;
    std::vector<Written> group;
    for (int i = 2; i < argc; ++i) {
        const std::optional<std::uint32_t> size = decoded_size(argv[i], form);
        if (!size) continue;
        std::optional<Written> written = write_result(argv[i], *size, bytes);
        if (!written) return 3;
        group.push_back(std::move(*written));
        if (group.size() == files_at_once && !sync_and_rename(group)) return 3;
    }
    return sync_and_rename(group) && sync_folder() ? 0 : 3;
}

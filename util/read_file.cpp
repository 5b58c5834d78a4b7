#include "util/read_file.hpp"

#include "util/file.hpp"

#include <cstdlib>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kit {
namespace {

using FileBytes = std::unique_ptr<std::uint8_t[], FreeFileBytes>;

// Memory that std::free gives back; never none for an empty file, which would read as a failure.
FileBytes allocate_plain(std::size_t size) {
    return FileBytes(static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size)));
}

#ifdef __linux__
// Fresh memory costs a page fault at its first touch, 4 KiB at a time, which
// costs more than the read itself. Memory mapped with MAP_POPULATE comes with
// all its pages in one call. (Huge pages asked for with MADV_HUGEPAGE cost
// more than that where measured, in a virtual machine.) The memory is read
// into, never mapped from the file: a mapping of a file that shrinks faults
// with SIGBUS.
constexpr std::size_t populate_from = 1 << 20;

FileBytes allocate(std::size_t size) {
    if (size < populate_from) return allocate_plain(size);
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (bytes == MAP_FAILED) return nullptr;
    return FileBytes(static_cast<std::uint8_t*>(bytes), FreeFileBytes{size});
}
#else
FileBytes allocate(std::size_t size) { return allocate_plain(size); }
#endif

}  // namespace

void FreeFileBytes::operator()(std::uint8_t* bytes) const {
#ifdef __linux__
    if (mapped_size != 0) {
        (void)::munmap(bytes, mapped_size);  // fails only for a range that was never mapped
        return;
    }
#endif
    std::free(bytes);
}

std::error_code read_file(const std::string& path, std::uint64_t max_size, FileData& data) {
    std::error_code error;
    File file = File::open_read(path, error);
    if (error) return error;
    FileStatus status;
    if ((error = file.status(status))) return error;
    if (status.size > max_size) return std::make_error_code(std::errc::file_too_large);
    FileData read;
    read.size = static_cast<std::size_t>(status.size);
    // Never zeroed here: the read fills every byte, and zeroing would cost a pass over the data.
    read.bytes = allocate(read.size);
    if (read.bytes == nullptr) return std::make_error_code(std::errc::not_enough_memory);
    if ((error = file.read_exact(read.span()))) return error;
    // A read that meets a cut in the file may take zeros for what was there, and still count every byte.
    FileStatus after;
    if ((error = file.status(after))) return error;
    if (after.size != status.size) return std::make_error_code(std::errc::io_error);
    data = std::move(read);
    return {};
}

}  // namespace kit

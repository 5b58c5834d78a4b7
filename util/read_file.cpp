#include "util/read_file.hpp"

#include "util/file.hpp"

#include <cstdlib>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kit {
namespace {

// Memory that std::free gives back; never none for an empty file, which would read as a failure.
std::uint8_t* allocate_plain(std::size_t size) { return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size)); }

#ifdef __linux__
// Fresh memory costs a page fault at its first touch, 4 KiB at a time, which
// costs more than the read itself. Asked for before that touch, huge pages
// take one fault for 2 MiB. The memory is read into, never mapped from the
// file: a mapping of a file that shrinks faults with SIGBUS.
constexpr std::size_t huge_page = 2 << 20;

std::uint8_t* allocate(std::size_t size) {
    if (size < huge_page) return allocate_plain(size);
    const std::size_t whole_pages = (size + huge_page - 1) / huge_page * huge_page;
    void* bytes = std::aligned_alloc(huge_page, whole_pages);
    // Only a hint: without huge pages the memory serves as well.
    if (bytes != nullptr) (void)::madvise(bytes, whole_pages, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(bytes);
}
#else
std::uint8_t* allocate(std::size_t size) { return allocate_plain(size); }
#endif

}  // namespace

void FreeFileBytes::operator()(std::uint8_t* bytes) const { std::free(bytes); }

std::error_code read_file(const std::string& path, std::uint64_t max_size, FileData& data) {
    std::error_code error;
    File file = File::open_read(path, error);
    if (error) return error;
    FileStatus status;
    if ((error = file.status(status))) return error;
    if (status.size > max_size) return std::make_error_code(std::errc::file_too_large);
    FileData read;
    read.size = static_cast<std::size_t>(status.size);
    // Left uninitialised: the read fills every byte, and zeroing would cost a pass over the data.
    read.bytes.reset(allocate(read.size));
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

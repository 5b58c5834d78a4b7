#include "util/read_file.hpp"

#include "util/file.hpp"

#include <algorithm>
#include <cstdlib>
#ifdef __linux__
#include "util/parts_at_once.hpp"

#include <sys/mman.h>

#include <vector>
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
// more than that where measured, in a virtual machine whose host gives memory
// that the guest has freed in large blocks back to itself.) The memory is read
// into, never mapped from the file: a mapping of a file that shrinks faults
// with SIGBUS.
constexpr std::size_t populate_from = 1 << 20;

FileBytes allocate(std::size_t size) {
    if (size < populate_from) return allocate_plain(size);
    // Memory that parts will fill is left to their readers to take.
    const int populate = parts_for(size) > 1 ? 0 : MAP_POPULATE;
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (bytes == MAP_FAILED) return nullptr;
    return FileBytes(static_cast<std::uint8_t*>(bytes), FreeFileBytes{size});
}

// Fills `bytes` from the start of `file`, its parts at once, each reader
// taking its part's pages in one call where the kernel can instead of a
// fault for each (a kernel that cannot faults them in as the read fills them).
std::error_code read_whole(File& file, std::span<std::uint8_t> bytes) {
    const unsigned parts = parts_for(bytes.size());
    if (parts <= 1) return file.read_exact(bytes);
    std::vector<std::error_code> errors(parts);
    for_each_part_at_once(bytes.size(), parts, [&](unsigned index, std::size_t start, std::size_t end) {
        const std::span<std::uint8_t> part = bytes.subspan(start, end - start);
#ifdef MADV_POPULATE_WRITE
        (void)::madvise(part.data(), part.size(), MADV_POPULATE_WRITE);
#endif
        errors[index] = file.read_exact_at(part, start);
    });
    const auto failed = std::find_if(errors.begin(), errors.end(), [](const std::error_code& e) { return bool(e); });
    return failed == errors.end() ? std::error_code{} : *failed;
}
#else
FileBytes allocate(std::size_t size) { return allocate_plain(size); }

std::error_code read_whole(File& file, std::span<std::uint8_t> bytes) { return file.read_exact(bytes); }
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

std::error_code read_file(const std::string& path, std::uint64_t max_size, FileData& data, File* held) {
    std::error_code error;
    File file = held ? File::open_to_replace(path, error) : File::open_read(path, error);
    if (error) return error;
    FileStatus status;
    if ((error = file.status(status))) return error;
    if (status.size > max_size) return std::make_error_code(std::errc::file_too_large);
    FileData read;
    read.size = static_cast<std::size_t>(status.size);
    // Never zeroed here: the read fills every byte, and zeroing would cost a pass over the data.
    read.bytes = allocate(read.size);
    if (read.bytes == nullptr) return std::make_error_code(std::errc::not_enough_memory);
    if ((error = read_whole(file, read.span()))) return error;
    if ((error = file.check_size(status.size))) return error;
    read.status = status;
    data = std::move(read);
    if (held) *held = std::move(file);
    return {};
}

}  // namespace kit

#include "util/read_file.hpp"

#include "util/file.hpp"

#include <algorithm>
#include <cstdlib>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>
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

// Even taken in one call, the pages of fresh memory are most of the cost of a
// large read: the kernel zeroes, charges and lists each of them. Parts of at
// least this size are read at once by threads of their own, each taking its
// own pages; where measured, four readers read 256 MiB in half the time of one.
constexpr std::size_t part_size = 8 << 20;
constexpr unsigned max_readers = 4;

unsigned readers_for(std::size_t size) {
    const auto cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({size / part_size, max_readers, cores}));
}

FileBytes allocate(std::size_t size) {
    if (size < populate_from) return allocate_plain(size);
    // Memory that parts will fill is left to their readers to take.
    const int populate = readers_for(size) > 1 ? 0 : MAP_POPULATE;
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (bytes == MAP_FAILED) return nullptr;
    return FileBytes(static_cast<std::uint8_t*>(bytes), FreeFileBytes{size});
}

// Takes the pages of one part in one call where the kernel can, instead of a fault for each.
void take_pages(std::span<std::uint8_t> part) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(part.data()) / page * page;
    (void)::madvise(reinterpret_cast<void*>(start), reinterpret_cast<std::uintptr_t>(part.data()) + part.size() - start,
                    MADV_POPULATE_WRITE);  // a kernel without it faults them in as the read fills them
#else
    (void)part;
#endif
}

// Fills `bytes` from the start of `file`, its parts at once. The readers
// start together once all are there: a thread's start waits for the lock on
// the memory map that taking pages holds. A reader that cannot be started
// leaves its part to the calling thread.
std::error_code read_whole(File& file, std::span<std::uint8_t> bytes) {
    const unsigned parts = readers_for(bytes.size());
    if (parts <= 1) return file.read_exact(bytes);
    std::vector<std::error_code> errors(parts);
    auto read_part = [&](unsigned index) {
        const std::size_t start = bytes.size() / parts * index;
        const std::size_t end = index + 1 == parts ? bytes.size() : bytes.size() / parts * (index + 1);
        const std::span<std::uint8_t> part = bytes.subspan(start, end - start);
        take_pages(part);
        errors[index] = file.read_exact_at(part, start);
    };
    {
        std::atomic<bool> started = false;
        std::vector<unsigned> own_parts = {0};
        std::vector<std::jthread> readers;
        for (unsigned index = 1; index < parts; ++index) {
            try {
                readers.emplace_back([&, index] {
                    started.wait(false);
                    read_part(index);
                });
            } catch (const std::system_error&) {
                own_parts.push_back(index);
            }
        }
        started = true;
        started.notify_all();
        for (const unsigned index : own_parts) read_part(index);
    }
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
    if ((error = read_whole(file, read.span()))) return error;
    // A read that meets a cut in the file may take zeros for what was there, and still count every byte.
    FileStatus after;
    if ((error = file.status(after))) return error;
    if (after.size != status.size) return std::make_error_code(std::errc::io_error);
    data = std::move(read);
    return {};
}

}  // namespace kit

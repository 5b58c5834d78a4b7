#include "util/program_start.hpp"

#include "util/arguments.hpp"
#include "util/console.hpp"

#include <cstdlib>

#include <windows.h>

namespace kit {
namespace {

struct StandardHandle {
    DWORD id;
    DWORD access;
};

// Standard output is opened for reading only, so that writing to it fails as it does on POSIX.
constexpr StandardHandle standard_handles[] = {
    {STD_INPUT_HANDLE, GENERIC_READ},
    {STD_OUTPUT_HANDLE, GENERIC_READ},
    {STD_ERROR_HANDLE, GENERIC_WRITE},
};

// A process started without a standard handle has none, or a number that names nothing in this process:
// one that a handle the program opens later would take.
bool names_nothing(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
    ::SetLastError(NO_ERROR);
    return ::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR;
}

// The C runtime has looked at the standard handles at its own start: a stream whose handle names nothing gets
// no descriptor there (_fileno gives -2), so that no file takes its number, and the console then writes the
// report where every write fails. What is left is the system's slot, which anything that asks for a standard
// handle reads: it is given NUL.
void fill_missing_standard_handles() {
    for (const StandardHandle& standard : standard_handles) {
        if (!names_nothing(::GetStdHandle(standard.id))) continue;
        HANDLE nul = ::CreateFileW(L"NUL", standard.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        // Left as it is, the slot could come to name a file of the run: nothing is safe to start.
        if (nul == INVALID_HANDLE_VALUE || !::SetStdHandle(standard.id, nul)) std::_Exit(console_failed_status);
    }
}

}  // namespace

std::vector<std::string> start_program(int argc, char** argv) {
    fill_missing_standard_handles();
    return command_line(argc, argv);
}

}  // namespace kit

#include "util/console_system.hpp"

#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <string_view>

#include <windows.h>

namespace kit {
namespace {

// What a program started without standard output writes its report to: NUL opened for reading only, on which
// every write fails, as on POSIX (see start_program). The C runtime's own stdout has no descriptor then (-2):
// its writes fail too, but so does its close, even when nothing was written, and a program that prints
// nothing on success must succeed.
std::FILE* stream_on_which_writes_fail() {
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    const int descriptor =
        nul == INVALID_HANDLE_VALUE ? -1 : ::_open_osfhandle(reinterpret_cast<std::intptr_t>(nul), _O_BINARY);
    std::FILE* stream = descriptor < 0 ? nullptr : ::_fdopen(descriptor, "wb");
    // Without one, the runtime's stream stands: a report is still lost, and so is a run that had none.
    return stream != nullptr ? stream : stdout;
}

}  // namespace

std::FILE* standard_output() {
    // Text mode would write every line break as CR LF; the kit's output has the same bytes everywhere.
    static std::FILE* const stream = [] {
        const int descriptor = ::_fileno(stdout);
        if (descriptor < 0) return stream_on_which_writes_fail();
        (void)::_setmode(descriptor, _O_BINARY);
        return stdout;
    }();
    return stream;
}

void keep_window_open() {
    // Input that is no console (a file, a pipe, nothing) means a script: nobody is there to press a key.
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) return;
    // A console that other programs share (a command prompt) stays open when this one ends; a double click
    // or a file dropped on the program opens one that closes with it.
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) != 1) return;
    // Keys pressed while the program ran are not the answer. Dropped before the prompt shows, never after:
    // a key pressed as soon as the prompt appears is the answer.
    (void)::FlushConsoleInputBuffer(input);
    // Standard output may be closed or redirected by now; the window itself is at CONOUT$.
    HANDLE window = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (window != INVALID_HANDLE_VALUE) {
        constexpr std::wstring_view prompt = L"Press any key to close this window.";
        DWORD written = 0;
        (void)::WriteConsoleW(window, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
        ::CloseHandle(window);
    }
    INPUT_RECORD record;
    DWORD count = 0;
    while (::ReadConsoleInputW(input, &record, 1, &count)) {
        if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

}  // namespace kit

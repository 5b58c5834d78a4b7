#include "util/removed_on_signal.hpp"

#include "util/utf16.hpp"

#include <array>
#include <atomic>
#include <mutex>

#include <windows.h>

namespace kit {
namespace {

// Windows runs a console control handler on a thread of its own while the main thread goes on, which may be
// writing the file or moving it over its target. The handler removes a file only through a handle of its own that
// lets nobody else delete it: a move of the file, which needs that access, fails meanwhile and leaves the target as
// it was, and a move made before has taken the name away from the handler. A file opened to be deleted on close
// instead would have to lose that disposition before its move, and a Ctrl+C in between would leave it all the same.
struct Slot {
    bool used = false;
    std::wstring path;
    FileIdentity identity;
};

std::array<Slot, most_files_removed_on_signal> slots;
std::mutex slots_mutex;

// Held shared across each creation of a file and its record, and taken for good by the handler: the file of a
// creation under way is recorded before the handler looks, and no file is created after it.
SRWLOCK creating = SRWLOCK_INIT;
thread_local int holds = 0;  // the SignalsHeld of this thread that hold `creating` now

void remove_if_same(const Slot& slot) {
    // "@@TMP@@.DAT", open without sharing, cannot be opened here: the next run takes it over.
    HANDLE handle = ::CreateFileW(slot.path.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info) &&
        FileIdentity{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow} ==
            slot.identity) {
        // Gone once the run's own handle closes too, at the latest when the run ends.
        FILE_DISPOSITION_INFO disposition{.DeleteFile = TRUE};
        (void)::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(handle);
}

// Set once the console asked the run to end, for a run that holds `creating` to look at between its steps.
std::atomic<bool> ending{false};

BOOL WINAPI remove_and_end(DWORD) {
    ending = true;
    // Never given back: the default handler, next, ends the run.
    ::AcquireSRWLockExclusive(&creating);
    const std::lock_guard lock(slots_mutex);
    for (const Slot& slot : slots) {
        if (slot.used) remove_if_same(slot);
    }
    return FALSE;
}

void install_handler() {
    static const bool installed = ::SetConsoleCtrlHandler(remove_and_end, TRUE);
    (void)installed;
}

}  // namespace

SignalsHeld::SignalsHeld() {
    install_handler();
    // Taken once a thread: a second share could wait for ever behind the handler's wait for the first.
    if (holds++ == 0) ::AcquireSRWLockShared(&creating);
}

SignalsHeld::~SignalsHeld() {
    if (--holds == 0) ::ReleaseSRWLockShared(&creating);
}

bool SignalsHeld::signal_waiting() const { return ending; }

void SignalsHeld::end_run() {
    // The handler waits for `creating`, and ends the run once it has it.
    holds = 0;
    ::ReleaseSRWLockShared(&creating);
    for (;;) ::Sleep(INFINITE);
}

SignalsLetThrough::SignalsLetThrough() : released_(holds > 0) {
    if (released_) ::ReleaseSRWLockShared(&creating);
}

SignalsLetThrough::~SignalsLetThrough() {
    if (released_) ::AcquireSRWLockShared(&creating);
}

RemovedOnSignal::RemovedOnSignal(const std::string& path, const FileIdentity& identity) : slot_(-1) {
    install_handler();
    const std::lock_guard lock(slots_mutex);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].used) continue;
        slots[i] = {.used = true, .path = to_utf16(path), .identity = identity};
        slot_ = static_cast<int>(i);
        return;
    }
}

void RemovedOnSignal::release() {
    if (slot_ < 0) return;
    const std::lock_guard lock(slots_mutex);
    slots[static_cast<std::size_t>(slot_)].used = false;
    slot_ = -1;
}

}  // namespace kit

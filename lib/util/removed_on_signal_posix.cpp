#include "util/removed_on_signal.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {

// What the handler reads. A slot is filled before it is marked used and marked free before it is reused, so
// that the handler never sees half a path.
struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
    dev_t device = 0;
    ino_t inode = 0;
};

// A run holds at most its temporary file and a copy beside its input at once.
std::array<Slot, 4> slots;

constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_and_end(int signal_number) {
    // Only async-signal-safe calls here: lstat, unlink, sigaction, raise.
    for (Slot& slot : slots) {
        struct stat info {};
        if (slot.used && ::lstat(slot.path, &info) == 0 && info.st_dev == slot.device && info.st_ino == slot.inode) {
            ::unlink(slot.path);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &fallback, nullptr);
    ::raise(signal_number);
}

void install_handlers() {
    static const bool installed = [] {
        for (int signal_number : ending_signals) {
            struct sigaction action {}, previous {};
            action.sa_handler = remove_and_end;
            ::sigemptyset(&action.sa_mask);
            for (int other : ending_signals) ::sigaddset(&action.sa_mask, other);
            if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
            // A signal ignored by whoever started the run (nohup) stays ignored.
            if (previous.sa_handler == SIG_IGN) continue;
            ::sigaction(signal_number, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

sigset_t ending_set() {
    sigset_t set;
    ::sigemptyset(&set);
    for (int signal_number : ending_signals) ::sigaddset(&set, signal_number);
    return set;
}

}  // namespace

SignalsHeld::SignalsHeld() {
    install_handlers();
    const sigset_t held = ending_set();
    // It fails only for an invalid argument.
    (void)::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// A signal that came meanwhile is delivered here, before this returns.
SignalsHeld::~SignalsHeld() { (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool SignalsHeld::signal_waiting() const {
    sigset_t waiting;
    if (::sigpending(&waiting) != 0) return false;
    return std::ranges::any_of(ending_signals, [&](int signal_number) {
        // A signal ignored by whoever started the run waits while held too, and is dropped once let through.
        struct sigaction action {};
        return ::sigismember(&waiting, signal_number) == 1 && ::sigaction(signal_number, nullptr, &action) == 0 &&
               action.sa_handler == remove_and_end;
    });
}

void SignalsHeld::end_run() {
    const sigset_t let_through = ending_set();
    // The waiting signal is taken before this call returns, and its handler ends the run.
    (void)::pthread_sigmask(SIG_UNBLOCK, &let_through, nullptr);
    for (;;) ::pause();
}

SignalsLetThrough::SignalsLetThrough() {
    const sigset_t let_through = ending_set();
    (void)::pthread_sigmask(SIG_UNBLOCK, &let_through, &previous_);
}

SignalsLetThrough::~SignalsLetThrough() { (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

RemovedOnSignal::RemovedOnSignal(const std::string& path, const FileIdentity& identity) : slot_(-1) {
    // Where no SignalsHeld was made first, the handlers are put in place at least now.
    install_handlers();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (slot.used || path.size() >= sizeof slot.path) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.device = static_cast<dev_t>(identity.device);
        slot.inode = static_cast<ino_t>(identity.inode);
        slot.used = 1;
        slot_ = static_cast<int>(i);
        return;
    }
}

void RemovedOnSignal::release() {
    if (slot_ < 0) return;
    slots[static_cast<std::size_t>(slot_)].used = 0;
    slot_ = -1;
}

}  // namespace kit

#include "util/removed_on_signal.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace kit {
namespace {

// What the handler reads. A slot is claimed by one thread, filled, and only then marked used; it is marked free
// before it is reused, so that the handler never sees half a path.
enum SlotState : int { slot_free, slot_filling, slot_used };
struct Slot {
    std::atomic<int> state = slot_free;
    char path[PATH_MAX] = {};
    dev_t device = 0;
    ino_t inode = 0;
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");
std::array<Slot, most_files_removed_on_signal> slots;

// The threads within a SignalsHeld now, each counted once. The handler waits until there are none, so that a file
// that another thread is creating meanwhile is recorded before it looks; it never runs on one of them, as they
// hold the signals.
std::atomic<int> threads_holding = 0;
thread_local int holds = 0;  // the SignalsHeld of this thread that live now, less those a SignalsLetThrough opened
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the count");

constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_and_end(int signal_number) {
    // Only async-signal-safe calls here: clock_gettime, lstat, unlink, sigaction, raise. The wait is bounded: a
    // thread that the interrupted one keeps waiting (on a lock of the C library) must not keep the run from ending.
    timespec start{}, now{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    constexpr time_t longest_wait = 2;  // seconds
    while (threads_holding.load() > 0 && ::clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
           now.tv_sec - start.tv_sec < longest_wait) {
    }
    for (Slot& slot : slots) {
        struct stat info {};
        if (slot.state.load() == slot_used && ::lstat(slot.path, &info) == 0 && info.st_dev == slot.device &&
            info.st_ino == slot.inode) {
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
    if (holds++ == 0) ++threads_holding;
}

// A signal that came meanwhile is delivered here, before this returns, once this thread is no longer counted.
SignalsHeld::~SignalsHeld() {
    if (--holds == 0) --threads_holding;
    (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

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
    // The handler waits for the threads that hold the signals: this one no longer does.
    if (holds > 0) --threads_holding;
    const sigset_t let_through = ending_set();
    // The waiting signal is taken before this call returns, and its handler ends the run.
    (void)::pthread_sigmask(SIG_UNBLOCK, &let_through, nullptr);
    for (;;) ::pause();
}

// The wait may take a signal on this thread: it is not counted meanwhile.
SignalsLetThrough::SignalsLetThrough() {
    if (holds > 0) --threads_holding;
    const sigset_t let_through = ending_set();
    (void)::pthread_sigmask(SIG_UNBLOCK, &let_through, &previous_);
}

SignalsLetThrough::~SignalsLetThrough() {
    (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (holds > 0) ++threads_holding;
}

RemovedOnSignal::RemovedOnSignal(const std::string& path, const FileIdentity& identity) : slot_(-1) {
    // Where no SignalsHeld was made first, the handlers are put in place at least now.
    install_handlers();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        int expected = slot_free;
        if (path.size() >= sizeof slot.path || !slot.state.compare_exchange_strong(expected, slot_filling)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.device = static_cast<dev_t>(identity.device);
        slot.inode = static_cast<ino_t>(identity.inode);
        slot.state.store(slot_used);
        slot_ = static_cast<int>(i);
        return;
    }
}

void RemovedOnSignal::release() {
    if (slot_ < 0) return;
    slots[static_cast<std::size_t>(slot_)].state.store(slot_free);
    slot_ = -1;
}

}  // namespace kit

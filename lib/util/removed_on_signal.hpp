#pragma once

#include "util/file.hpp"

#include <cstddef>
#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace kit {

// The most files a run records at once: a file at a time and a copy beside its input, or the results of a run
// that works on several files at once (util/work_ahead_in_order.hpp), which holds no more than 64 between
// written and renamed. A file beyond them is not removed by a signal.
inline constexpr std::size_t most_files_removed_on_signal = 72;

// A file of this run that is not yet in its place: SIGINT, SIGTERM or SIGHUP
// (on Windows Ctrl+C, Ctrl+Break and the closing of the console) removes it
// before the run ends, provided the name still names the file recorded, so
// that another run's file of that name is never touched. It stays recorded
// until release() or the end of this object; any thread may make and release one. Made while a SignalsHeld lives,
// from the creation of the file on, so that no signal falls in between.
class RemovedOnSignal {
public:
    RemovedOnSignal(const std::string& path, const FileIdentity& identity);
    ~RemovedOnSignal() { release(); }
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    // Called once the file has taken its place or gone.
    void release();

private:
    int slot_;  // -1 when nothing is recorded
};

// While it lives, the signals that remove a run's files wait in the calling
// thread; the handlers that remove them are in place from its start. Across
// the creation of a file and its RemovedOnSignal, a signal that comes in
// between ends the run only once the file is recorded, and so removes it.
// Across the start of a thread, the thread starts with them held (it inherits
// the mask), so that a signal is always taken by the main thread, never by a
// thread that may run while the main thread is between the two steps.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    // Whether a signal came meanwhile and waits to end the run: a run that makes what no RemovedOnSignal can
    // record (a folder and its files) looks between its steps, removes what it made, and then calls end_run().
    [[nodiscard]] bool signal_waiting() const;

    // Lets the waiting signal end the run, with the status it gives at once without the hold.
    [[noreturn]] void end_run();

private:
#ifndef _WIN32
    sigset_t previous_;  // the calling thread's mask before, given back at the end
#endif
};

// Within a SignalsHeld, a wait for something that another run holds: the
// signals end the run at once meanwhile (there is nothing of its own to
// remove yet), and are held again after.
class SignalsLetThrough {
public:
    SignalsLetThrough();
    ~SignalsLetThrough();
    SignalsLetThrough(const SignalsLetThrough&) = delete;
    SignalsLetThrough& operator=(const SignalsLetThrough&) = delete;

private:
#ifdef _WIN32
    bool released_;  // whether a SignalsHeld of this thread was let go
#else
    sigset_t previous_;
#endif
};

}  // namespace kit

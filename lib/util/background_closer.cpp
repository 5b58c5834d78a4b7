/*
 * Moves the closing of files onto one worker thread, through a queue and a count guarded by one
 * mutex. close() queues a file and counts it in; the worker takes the whole queue, closes it and
 * counts it out, which makes room for a waiting caller.
 */
#include "util/background_closer.hpp"

#include "util/removed_on_signal.hpp"

#include <system_error>
#include <utility>

namespace kit {

BackgroundCloser::BackgroundCloser(std::size_t most_waiting) : most_waiting_(most_waiting) {
    // Started with the signals held, so that the run's own thread alone takes them.
    const SignalsHeld held;
    try {
        closer_ = std::thread([this] { close_handed_over(); });
    } catch (const std::system_error&) {
        // close() closes each file itself.
    }
}

BackgroundCloser::~BackgroundCloser() {
    if (!closer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    closer_.join();
}

void BackgroundCloser::close(File file) {
    if (!closer_.joinable()) return;  // `file` closes as it goes
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return still_open_ < most_waiting_; });
        handed_over_.push_back(std::move(file));
        ++still_open_;
    }
    changed_.notify_one();
}

void BackgroundCloser::close_handed_over() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !handed_over_.empty(); });
        // Stopping alone does not end the loop: files still queued are closed first.
        if (handed_over_.empty()) return;
        std::vector<File> closing = std::exchange(handed_over_, {});
        lock.unlock();
        const std::size_t closed = closing.size();
        // Destroying the files closes them, unlocked so that close() can queue more meanwhile.
        closing.clear();
        lock.lock();
        still_open_ -= closed;
        room_.notify_one();
    }
}

}  // namespace kit

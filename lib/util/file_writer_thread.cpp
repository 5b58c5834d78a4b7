/*
 * Hands spans of bytes from a caller to one writer thread through a queue guarded by mutex_, with
 * changed_ announcing every change to it. write_handed_over takes spans from the front, write adds
 * them at the back, and stop lets the queue drain before it joins the thread. The first error
 * stays in error_, and later writes then queue nothing.
 */
#include "util/file_writer_thread.hpp"

#include "util/removed_on_signal.hpp"

#include <exception>

namespace kit {

FileWriterThread::FileWriterThread(File& file, std::size_t most_waiting) : file_(file), most_waiting_(most_waiting) {
    try {
        const SignalsHeld held;  // the writer takes no signal: the thread that hands it bytes does
        // Started in the body, once all the members exist. If the thread cannot start, writer_
        // stays unjoinable and write does the work itself.
        writer_ = std::thread([this] { write_handed_over(); });
    } catch (const std::exception&) {
    }
}

FileWriterThread::~FileWriterThread() { stop(); }

void FileWriterThread::write_handed_over() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !handed_over_.empty() || stopping_; });
        if (handed_over_.empty()) return;
        // Left in the queue while it is written, so that its bytes count as in use.
        const std::span<const std::uint8_t> bytes = handed_over_.front();
        lock.unlock();
        // Written with the mutex free, so that the caller can queue more meanwhile.
        const std::error_code error = file_.write_all(bytes);
        lock.lock();
        if (!error_) error_ = error;
        handed_over_.pop_front();
        changed_.notify_all();
    }
}

std::error_code FileWriterThread::write(std::span<const std::uint8_t> bytes) {
    if (!writer_.joinable()) {
        if (!error_) error_ = file_.write_all(bytes);
        return error_;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handed_over_.size() < most_waiting_; });
    if (!error_ && !bytes.empty()) {
        handed_over_.push_back(bytes);
        changed_.notify_all();
    }
    return error_;
}

std::error_code FileWriterThread::finish() {
    stop();
    // Needs no lock: stop has joined the writer, if there was one.
    return error_;
}

void FileWriterThread::stop() {
    if (!writer_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return handed_over_.empty(); });
        stopping_ = true;
        changed_.notify_all();
    }
    writer_.join();
}

}  // namespace kit

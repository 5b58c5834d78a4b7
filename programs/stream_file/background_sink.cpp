/*
 * Writes blocks to a file on a second thread, or directly in write when that thread cannot start.
 * One block is pending at a time, handed over uncopied, so its bytes must stay unchanged until the
 * next write or finish returns. The first error is kept and stops later blocks; the last block's
 * result comes from finish.
 */
#include "stream_file/background_sink.hpp"

#include "util/removed_on_signal.hpp"

#include <exception>

namespace kit {

BackgroundSink::BackgroundSink(File& file) : file_(file) {
    try {
        const SignalsHeld held;  // the writer takes no signal: the decoding thread does
        writer_ = std::thread([this] { write_handed_over(); });
    } catch (const std::exception&) {
    }
}

BackgroundSink::~BackgroundSink() { stop(); }

void BackgroundSink::write_handed_over() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !handed_over_.empty() || stopping_; });
        if (handed_over_.empty()) return;
        lock.unlock();
        // Reading the span without the lock works because write sets a new one only after it is
        // emptied below.
        const std::error_code error = file_.write_all(handed_over_);
        lock.lock();
        if (!error_) error_ = error;
        handed_over_ = {};
        changed_.notify_all();
    }
}

std::error_code BackgroundSink::write(std::span<const std::uint8_t> bytes) {
    if (!writer_.joinable()) {
        if (!error_) error_ = file_.write_all(bytes);
        return error_;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handed_over_.empty(); });
    if (!error_ && !bytes.empty()) {
        handed_over_ = bytes;
        changed_.notify_all();
    }
    return error_;
}

std::error_code BackgroundSink::finish() {
    stop();
    return error_;
}

void BackgroundSink::stop() {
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

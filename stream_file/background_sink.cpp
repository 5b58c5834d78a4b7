/*
 * Writes gathered bytes on a second thread, with two blocks taking turns. write() fills one and
 * hand_over() passes it on as a span; the writer empties the span when done, which frees that
 * block for filling. The mutex guards what both threads touch: the span, the stop flag and the
 * first error.
 */
#include "stream_file/background_sink.hpp"

#include <algorithm>
#include <cstring>
#include <exception>

namespace kit {

BackgroundSink::BackgroundSink(File& file)
    : file_(file), blocks_{std::make_unique<Block>(), std::make_unique<Block>()} {
    try {
        // If no thread can start, writer_ stays unjoinable, and hand_over() then writes on the
        // caller's thread.
        writer_ = std::thread([this] { write_blocks(); });
    } catch (const std::exception&) {
    }
}

BackgroundSink::~BackgroundSink() { stop(); }

void BackgroundSink::write_blocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !handed_over_.empty() || stopping_; });
        if (handed_over_.empty()) return;
        // The lock is free during the write so that the caller can go on filling; the still
        // non-empty span keeps this block from being refilled.
        lock.unlock();
        const std::error_code error = file_.write_all(handed_over_);
        lock.lock();
        if (!error_) error_ = error;
        handed_over_ = {};
        changed_.notify_all();
    }
}

std::error_code BackgroundSink::hand_over() {
    const std::span<const std::uint8_t> bytes(blocks_[filling_]->data(), filled_);
    filled_ = 0;
    if (!writer_.joinable()) return error_ ? error_ : (error_ = file_.write_all(bytes));
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handed_over_.empty(); });
    if (error_) return error_;
    handed_over_ = bytes;
    filling_ ^= 1;
    changed_.notify_all();
    return {};
}

std::error_code BackgroundSink::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), block - filled_);
        std::memcpy(blocks_[filling_]->data() + filled_, bytes.data(), count);
        filled_ += count;
        bytes = bytes.subspan(count);
        if (filled_ == block) {
            if (std::error_code error = hand_over()) return error;
        }
    }
    std::lock_guard lock(mutex_);
    return error_;
}

std::error_code BackgroundSink::finish() {
    if (filled_ != 0) {
        if (std::error_code error = hand_over()) return error;
    }
    // Once the writer is joined, error_ is final and can be read without the lock.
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

#include "join/background_writer.hpp"

#include "util/removed_on_signal.hpp"

#include <algorithm>
#include <cstring>
#include <exception>

namespace kit {

BackgroundWriter::~BackgroundWriter() { stop(); }

void BackgroundWriter::write(std::span<const std::uint8_t> bytes) {
    if (!started_ && written_ >= threaded_from) start();
    written_ += bytes.size();
    if (!writer_.joinable()) {
        if (!error_) error_ = file_.write_all(bytes);
        return;
    }
    while (!bytes.empty()) {
        const std::span<std::uint8_t> block = blocks_[handed_ % block_count].span();
        const std::size_t taken = std::min(bytes.size(), block.size() - filled_);
        std::memcpy(block.data() + filled_, bytes.data(), taken);
        filled_ += taken;
        bytes = bytes.subspan(taken);
        if (filled_ == block.size()) hand_over();
    }
}

std::error_code BackgroundWriter::finish() {
    if (filled_ > 0) hand_over();
    stop();
    return error_;
}

void BackgroundWriter::start() {
    started_ = true;
    try {
        blocks_.resize(block_count);
        const SignalsHeld held;  // the writer takes no signal: the thread that reads does
        writer_ = std::thread([this] { write_handed_over(); });
    } catch (const std::exception&) {
        blocks_.clear();  // written as they come, as before
    }
}

void BackgroundWriter::hand_over() {
    std::unique_lock lock(mutex_);
    sizes_[handed_ % block_count] = filled_;
    ++handed_;
    filled_ = 0;
    changed_.notify_all();
    // The next block is free once the writer is done with what it held.
    changed_.wait(lock, [this] { return handed_ - done_ < block_count; });
}

void BackgroundWriter::write_handed_over() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return done_ < handed_ || stopping_; });
        if (done_ == handed_) return;
        const std::size_t index = done_ % block_count;
        const auto block = blocks_[index].span().first(sizes_[index]);
        const bool failed = static_cast<bool>(error_);
        lock.unlock();
        const std::error_code error = failed ? std::error_code{} : file_.write_all(block);
        lock.lock();
        if (!error_) error_ = error;
        ++done_;
        changed_.notify_all();
    }
}

void BackgroundWriter::stop() {
    if (!writer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    writer_.join();
}

}  // namespace kit

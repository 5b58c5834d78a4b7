/*
 * Sends a result's bytes straight to the file until 8 MiB have gone by, then copies them into a
 * ring of four blocks that a writer thread empties. The first failure stays in error_, and later
 * calls of write() return early on it. finish() has to come last, since it alone hands over a
 * block that is only partly full.
 */
#include "join/background_writer.hpp"

#include <algorithm>
#include <cstring>
#include <exception>

namespace kit {

void BackgroundWriter::write(std::span<const std::uint8_t> bytes) {
    // written_ does not count `bytes` yet: a first write of 10 MiB still goes out directly, and
    // the next one tries to start the thread.
    if (!writer_ && blocks_.empty() && written_ >= threaded_from) {
        try {
            blocks_.resize(block_count);
            // The block that fills next is free once a write returns.
            writer_.emplace(file_.file(), block_count - 1);
        } catch (const std::exception&) {
        }
        // Without a thread, written as they come, as before.
        if (!writer_ || !writer_->threaded()) writer_.reset();
        if (!writer_) blocks_.clear();
    }
    written_ += bytes.size();
    if (error_) return;
    if (!writer_) {
        error_ = file_.write_all(bytes);
        return;
    }
    while (!bytes.empty()) {
        const std::span<std::uint8_t> block = blocks_[filling_].span();
        const std::size_t taken = std::min(bytes.size(), block.size() - filled_);
        std::memcpy(block.data() + filled_, bytes.data(), taken);
        filled_ += taken;
        bytes = bytes.subspan(taken);
        if (filled_ == block.size()) hand_over();
    }
}

std::error_code BackgroundWriter::finish() {
    if (!writer_) return error_;
    if (filled_ > 0) hand_over();
    if (const std::error_code error = writer_->finish(); !error_) error_ = error;
    return error_;
}

void BackgroundWriter::hand_over() {
    if (const std::error_code error = writer_->write(blocks_[filling_].span().first(filled_)); !error_) error_ = error;
    filling_ = (filling_ + 1) % block_count;
    filled_ = 0;
}

}  // namespace kit

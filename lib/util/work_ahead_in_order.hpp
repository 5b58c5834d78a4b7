#pragma once

#include "util/console.hpp"
#include "util/removed_on_signal.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kit {

// The most files a run holds between the start of their work and their place taken, and the most bytes of them
// beyond the first (a larger file goes alone), so that open descriptors, memory and disk space stay bounded.
inline constexpr std::size_t most_files_held = 64;
inline constexpr std::uint64_t most_bytes_held = std::uint64_t{256} << 20;
static_assert(most_files_held < most_files_removed_on_signal, "each file held is removed by a signal");

// Works on `count` files, on up to `workers` threads at once ahead of the run's order, and finishes each in that
// order on the calling thread. `work(i)` runs on any thread, with what it prints held (HeldReport); `finish(i,
// done, text)` then gets what it made and printed, prints it and puts the result in place. When finish returns
// false no later file is finished: what their work made goes with their `Done`. `size(i)` is what file i weighs
// against most_bytes_held. With one worker, or one file, everything runs on the calling thread.
//
// `settle(i, done)`, when given, runs on the calling thread before file i is finished, for the files in rounds: a
// round is every file held once no more may start (or none is left to), each of them done, so that no work runs
// while it settles. It is where results are synced. On ext4 a sync waits for whatever the others write meanwhile
// to be committed with it; synced while nothing else is written, a round of files costs about one commit (HACKING,
// "A run over many files on a disk"). What settle finds goes in `done`, for finish to print.
template <typename Done>
class WorkAheadInOrder {
public:
    using Work = std::function<Done(std::size_t)>;
    using Finish = std::function<bool(std::size_t, Done&, std::string)>;
    using Size = std::function<std::uint64_t(std::size_t)>;
    using Settle = std::function<void(std::size_t, Done&)>;

    WorkAheadInOrder(std::size_t count, Size size, Work work, Finish finish, Settle settle = {})
        : size_(std::move(size)),
          work_(std::move(work)),
          finish_(std::move(finish)),
          settle_(std::move(settle)),
          files_(count) {}

    void run(unsigned workers) {
        std::vector<std::thread> threads;
        if (workers > 1 && files_.size() > 1) start(threads, std::min<std::size_t>(workers, files_.size()));
        {
            const std::lock_guard lock(mutex_);
            working_ahead_ = !threads.empty();
        }
        for (std::size_t i = 0; i < files_.size(); ++i) {
            std::unique_lock lock(mutex_);
            if (!working_ahead_) {
                held_bytes_ += size_(next_to_start_++);
                lock.unlock();
                do_work(i);
                lock.lock();
            }
            if (i == settled_) settle_round(lock);
            done_.wait(lock, [&] { return files_[i].done.has_value(); });
            Done done = std::move(*files_[i].done);
            std::string text = std::move(files_[i].text);
            files_[i].done.reset();
            --done_ahead_;
            lock.unlock();
            const bool go_on = finish_(i, done, std::move(text));
            lock.lock();
            next_to_finish_ = i + 1;
            held_bytes_ -= size_(i);
            if (!go_on) stopping_ = true;
            // Only workers that wait for room are woken, and only when there may be some.
            if (waiting_for_room_ > 0) room_.notify_all();
            if (!go_on) break;
        }
        for (std::thread& thread : threads) thread.join();
        // The results of the files not finished go now, before the run reports its end.
        files_.clear();
    }

private:
    struct Slot {
        std::optional<Done> done;  // once its work is done, until it is finished
        std::string text;  // what its work printed
    };

    // Whether the files held from the next to finish on make a round: no more may start, and each is done. Without
    // workers, a round is the one file worked on.
    [[nodiscard]] bool round_whole() const {
        const bool more_may_start = working_ahead_ && next_to_start_ < files_.size() && may_start();
        return !more_may_start && done_ahead_ == next_to_start_ - next_to_finish_;
    }

    // Settles the round that begins at the next file to finish, once it is whole.
    void settle_round(std::unique_lock<std::mutex>& lock) {
        if (!settle_) return;
        done_.wait(lock, [&] { return round_whole(); });
        settled_ = next_to_start_;
        lock.unlock();
        // No file starts meanwhile: none finishes to make room for it.
        for (std::size_t i = next_to_finish_; i < settled_; ++i) settle_(i, *files_[i].done);
        lock.lock();
    }

    void start(std::vector<std::thread>& threads, std::size_t workers) {
        // The threads start with the signals held, so that the calling thread alone takes them.
        const SignalsHeld held;
        for (std::size_t started = 0; started < workers; ++started) {
            try {
                threads.emplace_back([this] { work_ahead(); });
            } catch (const std::system_error&) {
                break;  // the threads started so far do the work
            }
        }
    }

    void work_ahead() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++waiting_for_room_;
            room_.wait(lock, [&] { return stopping_ || next_to_start_ == files_.size() || may_start(); });
            --waiting_for_room_;
            if (stopping_ || next_to_start_ == files_.size()) return;
            const std::size_t i = next_to_start_++;
            held_bytes_ += size_(i);
            lock.unlock();
            do_work(i);
            lock.lock();
        }
    }

    // Whether the next file may start with the files held now.
    [[nodiscard]] bool may_start() const {
        const std::size_t held = next_to_start_ - next_to_finish_;
        return held == 0 || (held < most_files_held && held_bytes_ + size_(next_to_start_) <= most_bytes_held);
    }

    void do_work(std::size_t i) {
        HeldReport report;
        Done done = work_(i);
        const std::lock_guard lock(mutex_);
        files_[i].done.emplace(std::move(done));
        files_[i].text = report.take();
        ++done_ahead_;
        // The calling thread waits only for the next file to finish, or for a round to settle.
        if (i == next_to_finish_ || (settle_ && round_whole())) done_.notify_one();
    }

    Size size_;
    Work work_;
    Finish finish_;
    Settle settle_;
    std::mutex mutex_;
    std::condition_variable done_;  // the next file to finish is done, or a round is whole
    std::condition_variable room_;  // a file finished, or the run stops
    std::size_t waiting_for_room_ = 0;
    std::vector<Slot> files_;
    std::size_t next_to_start_ = 0;
    std::size_t next_to_finish_ = 0;
    std::size_t done_ahead_ = 0;  // files done and not yet taken to be finished
    std::size_t settled_ = 0;  // the files before it are settled, or there is no settle
    bool working_ahead_ = false;  // on threads of their own
    std::uint64_t held_bytes_ = 0;
    bool stopping_ = false;
};

}  // namespace kit

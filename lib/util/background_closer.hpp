#pragma once

#include "util/file.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

// Closes files on a thread of its own. The close of an input that a result has just replaced is the last
// reference to its old content, whose blocks the file system frees then: on ext4, while the syncs of the files
// after it go on, about half a millisecond that a run closing it itself would wait before putting the next file
// in place (HACKING.md, "A run over many files on a disk"). Only a file whose close can lose nothing is handed over: one read,
// never written. At most `most_waiting` files wait for their close, so that open descriptors stay bounded: close()
// waits for room beyond them. Without a thread of its own it closes each file itself. The destructor waits for
// every close.
class BackgroundCloser {
public:
    explicit BackgroundCloser(std::size_t most_waiting);
    BackgroundCloser(const BackgroundCloser&) = delete;
    BackgroundCloser& operator=(const BackgroundCloser&) = delete;
    ~BackgroundCloser();

    void close(File file);

private:
    void close_handed_over();

    std::mutex mutex_;
    std::condition_variable changed_;  // a file handed over, or the end
    std::condition_variable room_;  // files closed
    const std::size_t most_waiting_;
    std::vector<File> handed_over_;  // not yet taken for closing
    std::size_t still_open_ = 0;  // handed over and not yet closed
    bool stopping_ = false;
    std::thread closer_;
};

}  // namespace kit

#pragma once

#include "util/file.hpp"

#include <string>

namespace kit {

// A file of this run that is not yet in its place: SIGINT, SIGTERM or SIGHUP
// removes it before the run ends, provided the name still names the file
// recorded, so that another run's file of that name is never touched. It
// stays recorded until release() or the end of this object.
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

}  // namespace kit

// Set by the environment:
//   KIT_FAULT_CALL    close, read (pread too), fsync, rename or fchown
//   KIT_FAULT_FILE    the start of the file's name (its last path part); for
//                     rename the name renamed from
//   KIT_FAULT_ACTION  fail (the default: EIO, EPERM for fchown), eof (read
//                     returns 0), sigterm (the call raises SIGTERM instead)
//                     or, for read, corrupt (the read goes through and its
//                     first byte comes back flipped, as from a bad disk)
//                     or, for rename, cross_device (the rename fails with
//                     EXDEV, as one to another file system does)
//   KIT_FAULT_AFTER   how many matching calls go through first (default 0)
//   KIT_FAULT_LOG     a file that gets a line for each fsync and rename (and
//                     renameat2, link and unlink: naming.cpp)
#include "tests/reliability/fault_shim/shim.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

namespace shim {

Action fault(std::string_view call, std::string_view name) {
    if (!chosen("KIT_FAULT_CALL", "KIT_FAULT_FILE", call, name)) return Action::none;
    // Parts of one file may be read by several threads at once.
    static std::atomic<int> passed = 0;
    if (passed++ < std::atoi(std::string(setting("KIT_FAULT_AFTER")).c_str())) return Action::none;
    const std::string_view action = setting("KIT_FAULT_ACTION");
    if (action == "eof") return Action::eof;
    if (action == "sigterm") return Action::sigterm;
    if (action == "cross_device") return Action::cross_device;
    return Action::fail;
}

int act_on(Action action, int error) {
    if (action == Action::fail) return failed(error);
    if (action == Action::sigterm) std::raise(SIGTERM);
    // A target on another file system: only a copy beside it reaches it.
    if (action == Action::cross_device) return failed(EXDEV);
    return 0;
}

}  // namespace shim

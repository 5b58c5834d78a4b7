#pragma once

#include <span>
#include <string>

namespace kit {

// Exit statuses of kvcut.
enum KvcutStatus : int {
    kvcut_done = 0,  // also after a failure, which its "catch" line reports
    kvcut_usage = 2,  // an option, or more than one name
};

// Cuts the container named on the command line (args, the program's name first), or "ALL_ZMD.DAT" when there
// is none, into BGM00.ZMD, BGM01.ZMD, ... in the current directory, listing every piece as it goes. A failure
// ends the run with its "catch" line.
[[nodiscard]] int run_kvcut(std::span<const std::string> args);

}  // namespace kit

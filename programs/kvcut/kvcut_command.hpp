#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Exit statuses of kvcut.
enum KvcutStatus : int {
    kvcut_done = 0,  // also after a failure, which its "catch" line reports
    kvcut_usage = 2,  // an option, or more than one name
};

// Cuts the container named on the command line, or "ALL_ZMD.DAT" when there is none, into BGM00.ZMD,
// BGM01.ZMD, ... in the current directory, listing every piece as it goes. A failure ends the run with its
// "catch" line.
extern const Command kvcut_command;

}  // namespace kit

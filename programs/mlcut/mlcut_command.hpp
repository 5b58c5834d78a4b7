#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Exit statuses of mlcut.
enum MlcutStatus : int {
    mlcut_done = 0,  // also after failures, which its "catch" lines report
    mlcut_usage = 2,  // an option, which it takes none of
};

// Extracts the members of every archive named on the command line into the current directory, one archive
// after another, listing them as it goes. A failure ends only its own archive and is reported in the listing,
// so the exit status is mlcut_done but for a usage error.
extern const Command mlcut_command;

}  // namespace kit

#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Rebuilds each table archive named on the command line from the member files in the current directory, the
// archive itself as the template ([--pad N] ARCHIVE...), or makes a new one from files (--new ARCHIVE [--pad N]
// FILE...), listing each result as mlcut lists it. Gives 0 when every archive was written, 1 when any was
// refused or failed (those on error lines as they were), 2 for a usage error.
extern const Command mljoin_command;

}  // namespace kit

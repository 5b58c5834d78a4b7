#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Delta-codes the file named first on the command line into the file named second, or back over the first when
// there is no second name: the inverse of undelta. Prints only failures, one line each; gives 0, 1 after a
// failure (the files as they were) or 2 for a usage error.
extern const Command endelta_command;

}  // namespace kit

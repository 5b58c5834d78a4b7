#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Takes each file named on the command line apart into a new folder beside it (FILE.d, or the one --into names):
// its parts, decoded where they are clean streams, and a manifest that kitrepack puts them back by. Prints a line
// for each file, and one for each part whose file takes a substitute name; gives 0, 1 when anything was refused or
// failed (nothing is made for that file), or 2 for a usage error.
extern const Command kitunpack_command;

}  // namespace kit

#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Joins BGM00.ZMD, BGM01.ZMD, ... in the current directory into the container ([--pieces N] [NAME],
// "ALL_ZMD.DAT" by default), keeping the bytes in front of the old container's first piece, and prints kvcut's
// listing of the result. Gives 0, 1 when it refused or failed (the container as it was), 2 for a usage error.
extern const Command kvjoin_command;

}  // namespace kit

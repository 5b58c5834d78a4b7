#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Exit statuses of undelta.
enum UndeltaStatus : int {
    undelta_done = 0,  // also when no file is named
    undelta_failed = 1,
    undelta_usage = 2,  // an option, or more than an input and an output
};

// Decodes the input named on the command line into the output named after it,
// or back into the input when there is no second name. Prints only failures
// and, for an option or three names or more, its usage.
extern const Command undelta_command;

}  // namespace kit

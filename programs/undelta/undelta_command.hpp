#pragma once

#include <span>
#include <string>

namespace kit {

// Exit statuses of undelta.
enum UndeltaStatus : int {
    undelta_done = 0,  // also when no file is named
    undelta_failed = 1,
    undelta_usage = 2,  // an option, or more than an input and an output
};

// Decodes the input named on the command line (args, the program's name first)
// into the output named after it, or back into the input when there is no
// second name. Prints only failures and, for an option or three names or more,
// its usage.
int run_undelta(std::span<const std::string> args);

}  // namespace kit

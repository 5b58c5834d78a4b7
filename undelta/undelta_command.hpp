#pragma once

#include <span>
#include <string>

namespace kit {

// Exit statuses of undelta.
enum UndeltaStatus : int {
    undelta_done = 0,  // also when no file is named
    undelta_failed = 1,
    undelta_usage = 2,  // more than an input and an output
};

// Decodes the file named by args[1] into the file named by args[2], or back
// into args[1] when there is no second name. Prints only failures and, for
// three names or more, its usage.
int run_undelta(std::span<const std::string> args);

}  // namespace kit

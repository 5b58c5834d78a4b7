#pragma once

#include <span>
#include <string>

namespace kit {

// Exit statuses of undelta.
enum UndeltaStatus : int {
    undelta_done = 0,  // also when no file is named
    undelta_failed = 1,
};

// Decodes the file named by args[1] into the file named by args[2], or back
// into args[1] when there is no second name. Prints only failures.
int run_undelta(std::span<const std::string> args);

}  // namespace kit

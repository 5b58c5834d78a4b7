#pragma once

#include <span>
#include <string>

namespace kit {

// Delta-codes the file named by args[1] into the file named by args[2], or back over args[1] when there is no
// second name: the inverse of undelta. Prints only failures, one line each; gives 0, 1 after a failure (the
// files as they were) or 2 for a usage error.
[[nodiscard]] int run_endelta(std::span<const std::string> args);

}  // namespace kit

#pragma once

#include <span>
#include <string>

namespace kit {

// Extracts the members of every archive named after args[0] into the current directory, one archive after
// another, listing them as it goes. A failure ends only its own archive and is reported in the listing, so
// the exit status is always 0.
int run_mlcut(std::span<const std::string> args);

}  // namespace kit

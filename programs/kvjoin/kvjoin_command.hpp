#pragma once

#include <span>
#include <string>

namespace kit {

// Joins BGM00.ZMD, BGM01.ZMD, ... in the current directory into the container (args: [--pieces N] [NAME],
// "ALL_ZMD.DAT" by default), keeping the bytes in front of the old container's first piece, and prints kvcut's
// listing of the result. Gives 0, 1 when it refused or failed (the container as it was), 2 for a usage error.
[[nodiscard]] int run_kvjoin(std::span<const std::string> args);

}  // namespace kit

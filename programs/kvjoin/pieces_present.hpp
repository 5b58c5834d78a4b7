#pragma once

#include <system_error>
#include <vector>

namespace kit {

// The numbers of the pieces whose files (named as piece_name names them) are in the current directory,
// ascending. Names are compared as the system compares them: on Windows ignoring case.
[[nodiscard]] std::error_code pieces_present(std::vector<unsigned>& indices);

}  // namespace kit

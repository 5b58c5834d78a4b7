#pragma once

#include <string_view>

namespace kit {

// Whether a member of this name is written as a plain file of the current directory. A name that reaches into
// another folder, onto another drive or at a directory itself is not: the programs that write members refuse it
// as a file that cannot be created, and the programs that take files into an archive refuse to store it.
[[nodiscard]] bool names_plain_file(std::string_view name);

}  // namespace kit

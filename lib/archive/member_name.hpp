#pragma once

#include <string_view>

namespace kit {

// Whether a member of this name is written as a plain file of `folder` (empty: the current directory) under that
// very name. A name that is not UTF-8, reaches into another folder, onto another drive or at a directory itself
// is not; on Windows neither is a device name (NUL, COM1.dat, ...), a name that Windows would change (one ending
// in a dot or a blank), nor one that reaches an existing file of `folder` under another long name (an 8.3 short
// name). The programs that write members refuse such a name as a file that cannot be created, and the programs
// that take files into an archive refuse to store it.
[[nodiscard]] bool names_plain_file(std::string_view name, std::string_view folder = {});

}  // namespace kit

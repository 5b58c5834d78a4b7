#pragma once

#include <string>
#include <string_view>

namespace kit {

// Whether `file` may name a part's file in the folder `folder`: mlcut's rule for the names of the files it writes,
// one plain name of the folder (not empty, UTF-8, no '/', '\' or ':', not "." or "..", and on Windows no name
// that Windows would take for a device or change, nor the short name of another file of the folder).
[[nodiscard]] bool is_part_file_name(std::string_view file, std::string_view folder);

// The `number`th name (from 2 on) a part of the stored name `name` tries when the names before it could not be
// had: "~NUMBER" before the extension ("a~2.bin"), on the name made plain (each separator, byte that is not UTF-8,
// control character and one of <>"|?*, and a trailing dot or blank, becomes '_'). Every such name passes
// is_part_file_name and holds nothing any system refuses in a name; whether it is free is for the folder to say,
// as the file is created.
[[nodiscard]] std::string substitute_file_name(std::string_view name, unsigned number);

}  // namespace kit

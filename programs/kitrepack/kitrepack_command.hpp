#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Puts each folder named on the command line, made by kitunpack, back into the file it was made of (DIR without
// ".d", or the one --from names): the parts that did not change as they were, the changed ones stored again in their
// form. The result is unpacked again in memory and checked against the folder before it replaces the source (or
// goes to the new file --to names), and the manifest is then made to describe it. Prints the changed parts and a
// line for each folder; gives 0, 1 when anything was refused or failed (the files as they were), or 2 for a usage
// error.
extern const Command kitrepack_command;

}  // namespace kit

#pragma once

#include <string>
#include <vector>

namespace kit {

// The command line as UTF-8 strings, the program's name first.
std::vector<std::string> command_line(int argc, char** argv);

// The file names of a command line (split_arguments gives them) with every
// wildcard pattern (a name that holds * or ?) replaced by the names of the
// files it matches, sorted; a pattern that matches nothing stays as it is. On
// Windows the program does this itself; elsewhere the shell has done it and
// the names stay as given. A match is a name whatever it begins with, as it
// would be from the shell: the options were told apart as typed.
std::vector<std::string> expand_wildcards(std::vector<std::string> names);

}  // namespace kit

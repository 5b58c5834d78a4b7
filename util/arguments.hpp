#pragma once

#include <string>
#include <vector>

namespace kit {

// The command line as UTF-8 strings, the program's name first.
std::vector<std::string> command_line(int argc, char** argv);

// The arguments with every wildcard pattern after the program's name (one
// that holds * or ?) replaced by the names of the files it matches, sorted;
// a pattern that matches nothing stays as it is. On Windows the program does
// this itself; elsewhere the shell has done it and the arguments stay as given.
std::vector<std::string> expand_wildcards(std::vector<std::string> args);

}  // namespace kit

#pragma once

#include <string>
#include <vector>

namespace kit {

// The command line as UTF-8 strings, the program's name first.
std::vector<std::string> command_line(int argc, char** argv);

}  // namespace kit

#pragma once

#include <string>

namespace kit::test {

// The system's own texts for the failures the tests provoke, as the programs
// report them, so that one expected listing holds on every system.
std::string file_not_found_text();  // "No such file or directory" on Linux
std::string folder_read_text();
std::string folder_not_found_text();  // a file in a folder that does not exist: as file_not_found_text on Linux     // "Is a directory" on Linux; Windows will not open a folder as a file

}  // namespace kit::test

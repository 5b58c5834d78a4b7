#pragma once

#include <string>
#include <vector>

namespace kit {

// The first call of every program's main, before anything else: makes the standard streams safe, then gives
// the command line as UTF-8 strings, the program's name first (see command_line).
//
// A program started without one of them (`prog >&-`, a service that closes them) would otherwise hand its
// number to the first file it opens, and write its report into that file. A missing standard output is made
// one on which every write fails, so that the run ends as one whose report could not be written; a missing
// standard input reads as empty, and a missing standard error takes what is written to it nowhere.
std::vector<std::string> start_program(int argc, char** argv);

}  // namespace kit

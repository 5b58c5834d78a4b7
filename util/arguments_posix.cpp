/*
 * Copies the arguments byte for byte, with no check that they are UTF-8.
 */
#include "util/arguments.hpp"

namespace kit {

std::vector<std::string> command_line(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace kit

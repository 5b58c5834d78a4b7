/*
 * Copies argv into strings as it stands and hands names back untouched.
 */
#include "util/arguments.hpp"

namespace kit {

std::vector<std::string> command_line(int argc, char** argv) { return {argv, argv + argc}; }

std::vector<std::string> expand_wildcards(std::vector<std::string> names) { return names; }

}  // namespace kit

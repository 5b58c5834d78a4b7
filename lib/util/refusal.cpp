/*
 * Prints a refusal as one report line through print_file_line.
 */
#include "util/refusal.hpp"

#include "util/file_line.hpp"

namespace kit {

void report(const Refusal& refusal) { print_file_line(refusal.name, refusal.text); }

}  // namespace kit

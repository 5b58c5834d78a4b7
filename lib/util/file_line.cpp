/*
 * Prints a file's report line in four pieces, newline last.
 */
#include "util/file_line.hpp"

#include "util/console.hpp"

namespace kit {

void print_file_line(std::string_view name, std::string_view text) {
    print(name);
    print(": ");
    print(text);
    print("\n");
}

}  // namespace kit

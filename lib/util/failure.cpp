/*
 * Prints a caught failure as one report line, newline last.
 */
#include "util/failure.hpp"

#include "util/console.hpp"

namespace kit {

void report_caught(const Failure& failure) {
    print("catch ");
    print(failure.text());
    print("\n");
}

}  // namespace kit

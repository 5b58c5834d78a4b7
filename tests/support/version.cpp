/*
 * Joins KIT_TEST_VERSION_LINE, which must be a string literal, and a newline.
 */
#include "tests/support/version.hpp"

namespace kit::test {

std::string version_line() { return KIT_TEST_VERSION_LINE "\n"; }

}  // namespace kit::test

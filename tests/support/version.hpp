#pragma once

#include <string>

namespace kit::test {

// What every program prints for --version: the kit's name and version as this build has them, and a newline.
std::string version_line();

}  // namespace kit::test

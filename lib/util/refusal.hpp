#pragma once

#include <string>

namespace kit {

// Why a run leaves a file as it was, or makes none: the name its report line is about and the text after it.
struct Refusal {
    std::string name;
    std::string text;
};

// Prints the refusal's line: "NAME: TEXT".
void report(const Refusal& refusal);

}  // namespace kit

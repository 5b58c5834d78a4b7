#pragma once

#include "stream_form/stream_form.hpp"

#include <span>
#include <string>

namespace kit {

// What sets one in-place compressor apart from the other.
struct EncodeCommand {
    const char* help;  // its first line the usage
    StreamForm form;
};

// Replaces each file named on the command line (args, the program's name first) with its compressed form and
// reports each on a line of its own: the status is 0 when every one was done, failed_status when any was not
// (only the files of the error lines are as they were), usage_status for an option or without a name.
int run_encode(const EncodeCommand& command, std::span<const std::string> args);

}  // namespace kit

#pragma once

#include "stream_file/stream_form.hpp"

#include <span>
#include <string>

namespace kit {

// What sets one in-place compressor apart from the other.
struct EncodeCommand {
    const char* help;  // its first line the usage
    StreamForm form;
};

// Exit statuses of the compressors.
enum EncodeStatus : int {
    all_encoded = 0,
    some_failed = 1,  // only the files of the error lines are as they were
    usage_error = 2,
};

// Replaces each file named after args[0] with its compressed form and reports each on a line of its own.
int run_encode(const EncodeCommand& command, std::span<const std::string> args);

}  // namespace kit

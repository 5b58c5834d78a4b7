#pragma once

#include "stream_form/stream_form.hpp"
#include "util/program_entry.hpp"

#include <string_view>

namespace kit {

// What sets one in-place compressor apart from the other.
struct Encoder {
    std::string_view name;
    std::string_view result;  // what each FILE becomes, as the help says
    StreamForm form;
};

// The compressor `encoder` describes: replaces each file named on the command line with its compressed form and reports
// each on a line of its own. The status is 0 when every one was done, failed_status when any was not (only the
// files of the error lines are as they were), usage_status for an option or without a name.
[[nodiscard]] Command encode_command(const Encoder& encoder);

}  // namespace kit

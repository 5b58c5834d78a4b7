/*
 * Wraps read_file and write_file so that their error codes become thrown Failures, and a caller
 * that gets a return value need not check for errors.
 */
#include "util/whole_file_io.hpp"

#include "util/os_error.hpp"
#include "util/write_file.hpp"

namespace kit {

FileData read_input_or_throw(const std::string& name, std::uint64_t max_size) {
    FileData data;
    if (auto error = read_file(name, max_size, data)) {
        if (error == std::errc::not_enough_memory) throw Failure("");
        throw Failure(name + ": " + os_error_text(error));
    }
    return data;
}

Failure cannot_create_failure(const std::string& name) { return Failure("Cannot open or create file '" + name + "'"); }

void write_output_or_throw(const std::string& name, std::span<const std::uint8_t> bytes) {
    // The failed step alone picks the message; the error code that write_file returns beside it is
    // not reported.
    switch (write_file(name, bytes).failed_step) {
    case WriteFileResult::Step::done: return;
    case WriteFileResult::Step::create: throw cannot_create_failure(name);
    case WriteFileResult::Step::write: throw Failure("unable to write to stream");
    }
}

}  // namespace kit

#pragma once

#include "util/failure.hpp"
#include "util/read_file.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace kit {

// Which way a result is put in place, and when this one: util/replacement_file.hpp.

// The whole-file reads and writes of kvcut and mlcut, which report a failure as the programs they replace did,
// by throwing it.

// Reads a whole input of at most `max_size` bytes, the largest its format can address. Throws a Failure with the
// name and the OS text ("NAME: text"), or with no text when memory is short.
[[nodiscard]] FileData read_input_or_throw(const std::string& name, std::uint64_t max_size);

// The failure of an output file that cannot be created or opened for writing.
[[nodiscard]] Failure cannot_create_failure(const std::string& name);

// Writes one output file in full. Throws a Failure with
// "Cannot open or create file 'NAME'" or "unable to write to stream".
void write_output_or_throw(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace kit

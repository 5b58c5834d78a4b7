#pragma once

#include "stream_file/decompress_command.hpp"
#include "util/file.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kit {

// What the decoding came to: the temporary file is to take the input's place only when it is complete.
struct Outcome {
    bool complete;
    int status;
};

// Gives the temporary file for the input `status`, open for reading and writing and empty, or nothing when it
// cannot be had.
using TakeTemp = std::function<File*(const FileStatus& status)>;

// What was made of one input, up to its replacement.
struct DecodedFile {
    Outcome outcome;
    File input;  // held, and locked against other runs of the kit, until it is replaced
    FileStatus status;  // of the input as it was read
};

// Decodes one input into the temporary file `take_temp` gives, printing each step, up to "complete." or the
// failure's line; `expected` is the input's identity when the run's names were told apart.
[[nodiscard]] DecodedFile decode_file(const Decompressor& command, const std::string& name,
                                      const std::optional<FileIdentity>& expected, const TakeTemp& take_temp);

// The status of a file whose report could not be written: its own failure, if it had one.
[[nodiscard]] int unreported(const Outcome& outcome);

}  // namespace kit

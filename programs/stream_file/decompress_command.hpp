#pragma once

#include "stream_form/stream_form.hpp"
#include "util/program_entry.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// What sets one in-place decompressor apart from the other.
struct Decompressor {
    std::string_view name;
    const char* title;  // of the banner
    std::string_view stream;  // what each FILE is, as the help says
    StreamForm form;
};

// Exit statuses of the decompressors.
enum DecompressStatus : int {
    decompressed = 0,  // also a file without the signature, left as it was
    no_file_name = -1,  // also an option, which none of the two takes
    cannot_open_input = -2,  // also a file named again
    cannot_open_temp = -3,
    cannot_decompress = -4,  // a failed read of the input or write of the temporary file
    cannot_replace = -5,
    not_a_stream = -6,  // too short for its header, or too long for 32-bit sizes
    // A stream that is not clean (see stream_form/stream_test.hpp), left as it was.
    truncated_stream = -7,
    broken_stream = -8,
    surplus_stream = -9,
    unreachable_size = -10,  // more than any stream of its length can give; told before the temporary file is taken
};

// The temporary file, in the current directory, that takes the input's place.
inline constexpr const char* temp_file_name = "@@TMP@@.DAT";

// The day this build was made, as the banner shows it ("Dec 23 2007").
const char* build_date();

// The decompressor `decompressor` describes: decompresses each file named on the
// command line in place, in turn, and reports each step after its banner; a
// file named twice is done once. Returns the status of the first file that
// failed, `decompressed` when none did; an option, or no name, is answered by
// the banner and the usage, `no_file_name`.
[[nodiscard]] Command decompress_command(const Decompressor& decompressor);

}  // namespace kit

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// A standard output on which every write fails; RunResult::out is then empty.
enum class StdoutFault {
    none,
    full_device,  // /dev/full: a report redirected to a full disk (ENOSPC)
    broken_pipe,  // a pipe whose reader has gone, with SIGPIPE as a shell leaves it (EPIPE)
    closed,       // none at all: descriptor 1 closed (`prog >&-`), or no standard output handle on Windows
};

struct RunOptions {
    // Writes past this many bytes fail with EFBIG, as on a full disk. POSIX
    // only: Windows has no such limit (see unsupported).
    std::optional<std::uint64_t> file_size_limit = {};
    // Where standard output goes when it is not the pipe that `out` is read from.
    StdoutFault stdout_fault = StdoutFault::none;
    // "NAME=value" settings added to the program's environment. POSIX only.
    std::vector<std::string> environment = {};
    // Starts the program without standard input and standard error, as StdoutFault::closed does without standard
    // output; RunResult::err is then empty.
    bool input_and_error_closed = false;
};

struct RunResult {
    std::string out;
    std::string err;
    // The exit code as a signed byte (-1 for 255) on POSIX, as the int it is
    // on Windows, so that the kit's negative statuses compare as written; a
    // program killed by a signal gets a value below -1000.
    int status = 0;
};

// Why this system cannot run a program with `options`; empty when it can.
std::string unsupported(const RunOptions& options);

// The built program of that name (kvcut, mlext, ...).
std::string program_path(std::string_view name);

// Runs `program` with `args` (UTF-8) in `directory`, with no standard input.
// On POSIX the environment variable KIT_TEST_PREFIX (say "valgrind -q") is
// put in front of the program.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& directory, const RunOptions& options = {});

}  // namespace kit::test

#include "undelta/undelta_command.hpp"

#include "delta/delta_format.hpp"
#include "delta/undelta_in_place.hpp"
#include "undelta/report_name.hpp"
#include "util/console.hpp"
#include "util/file.hpp"
#include "util/read_file.hpp"
#include "util/result_file.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace kit {
namespace {

// The reports are Shift_JIS bytes whatever the console's encoding, as users of this tool expect them.
// "The file does not exist"
constexpr std::string_view no_file_text =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1";
// "Memory could not be obtained"
constexpr std::string_view no_memory_text =
    "\x83\x81\x83\x82\x83\x8A\x82\xF0\x8A\x6D\x95\xDB\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"
    "\x82\xC5\x82\xB5\x82\xBD";
// "The file could not be written"
constexpr std::string_view cannot_write_text =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"
    "\x82\xC5\x82\xB5\x82\xBD";

// The reports leave their parenthesis open, as they always have.
int report_failure(std::string_view text, const std::string& name) {
    print(text);
    print(" (");
    print(report_name(name));
    print("\n");
    return undelta_failed;
}

bool is_same_file(const std::string& path, const FileIdentity& identity) {
    FileStatus status;
    return !path_status(path, status) && status.identity == identity;
}

int run_undelta(const Arguments& arguments) {
    const std::vector<std::string>& names = arguments.names;
    if (names.empty()) return undelta_done;
    const std::string& input = names[0];
    const std::string& output = names.size() > 1 ? names[1] : input;

    // Taken before the read, so that a file swapped in meanwhile is never replaced unseen. Only a plain file is
    // read: a pipe or a device would be replaced by a plain file of what it gave.
    FileStatus status;
    if (path_status(input, status) || !status.regular) return report_failure(no_file_text, input);
    // Writing straight into the input would truncate it before a byte of the result is safe. Another name of
    // the same file is the one replaced, so that the name the user asked for holds the result. An input
    // replaced is held, and locked against other runs of the kit, until it is; one another run holds is not
    // read.
    const bool in_place = names.size() == 1 || is_same_file(output, status.identity);
    File held;
    FileData data;
    if (std::error_code error = read_file(input, delta_max_file_size, data, in_place ? &held : nullptr)) {
        const bool too_large = error == std::errc::file_too_large || error == std::errc::not_enough_memory;
        return report_failure(too_large ? no_memory_text : no_file_text, input);
    }
    // Another file renamed into its name since it was looked at could be one this run has decoded.
    if (in_place && data.status.identity != status.identity) return report_failure(cannot_write_text, output);
    undelta_in_place(data.span());

    // In place, the name given is the one replaced, a symbolic link included: writing through it would truncate
    // the input before a byte of the result is safe.
    const std::error_code error = names.size() == 1 ? write_result(input, data.status, data.span(), &held)
                                 : in_place         ? write_named_output(output, data.span(), &data.status, &held)
                                                    : write_named_output(output, data.span());
    return error ? report_failure(cannot_write_text, output) : undelta_done;
}

}  // namespace

// Three names are what a shell passes for a wildcard that matched three files: decoding the first over the
// second would destroy it. An option taken for a name would be written over.
const Command undelta_command{
    .syntax = {.most_names = 2},
    .run = run_undelta,
    .usage_status = undelta_usage,
};

}  // namespace kit

#include "endelta/endelta_command.hpp"

#include "delta/delta_encode.hpp"
#include "delta/delta_format.hpp"
#include "delta/undelta_in_place.hpp"
#include "util/file.hpp"
#include "util/os_error.hpp"
#include "util/file_line.hpp"
#include "util/read_file.hpp"
#include "util/refusal.hpp"
#include "util/result_file.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace kit {
namespace {


// Small enough that a stretch, its coding and the check of it stay in the processor's cache.
constexpr std::size_t stretch_size = 128 * 1024;

int fail(const std::string& name, std::string_view text) {
    print_file_line(name, text);
    return failed_status;
}

std::string cannot(std::string_view what, std::error_code error) {
    return std::string(what) + ": " + os_error_text(error);
}

// Codes the input `in`, read from `input`, stretch by stretch into `out`, the result for `output`, decoding each
// coded stretch again and comparing it with the input before it is written, so that only a result undelta turns
// back into the input reaches the file.
std::optional<Refusal> write_coded(const std::string& input, std::span<const std::uint8_t> in,
                                   const std::string& output, ResultFile& out, File* held) {
    std::vector<std::uint8_t> coded(stretch_size);
    std::vector<std::uint8_t> decoded(stretch_size);
    std::uint8_t previous = 0;
    for (std::size_t at = 0; at < in.size(); at += stretch_size) {
        const auto stretch = in.subspan(at, std::min(stretch_size, in.size() - at));
        const auto coded_stretch = std::span(coded).first(stretch.size());
        const std::uint8_t carry = previous;
        previous = delta_encode(stretch, previous, coded_stretch);
        const auto decoded_stretch = std::span(decoded).first(stretch.size());
        std::memcpy(decoded_stretch.data(), coded_stretch.data(), stretch.size());
        decoded_stretch[0] = static_cast<std::uint8_t>(decoded_stretch[0] + carry);
        undelta_in_place(decoded_stretch);
        if (std::memcmp(decoded_stretch.data(), stretch.data(), stretch.size()) != 0) {
            return Refusal{input, "its coding does not decode back to it; nothing was written"};
        }
        if (auto error = out.write_all(coded_stretch)) return Refusal{output, result_failure_text(error)};
    }
    if (auto error = out.commit(held)) return Refusal{output, result_failure_text(error)};
    return std::nullopt;
}

int run_endelta(const Arguments& arguments) {
    const std::string& input = arguments.names[0];
    const std::string& output = arguments.names.size() == 2 ? arguments.names[1] : input;

    FileStatus input_status;
    if (auto error = path_status(input, input_status)) return fail(input, cannot("cannot read", error));
    if (!input_status.regular) return fail(input, "not a plain file");

    // Another name of the input is the input: it is replaced, never truncated while it is read.
    std::optional<FileStatus> output_status;
    FileStatus status;
    if (auto error = path_status(output, status)) {
        if (error != std::errc::no_such_file_or_directory) return fail(output, cannot("cannot write", error));
    } else if (!status.regular) {
        return fail(output, "not a plain file");
    } else {
        output_status = status;
    }

    // An input coded in place is held, and locked against other runs of the kit, until it is replaced, and
    // replaced only as it was read.
    const bool in_place = output_status && output_status->identity == input_status.identity;
    File held;
    FileData data;
    // undelta takes no larger file: a larger result could not be decoded again.
    if (auto error = read_file(input, delta_max_file_size, data, in_place ? &held : nullptr)) {
        if (error == std::errc::file_too_large) return fail(input, "2 GiB or larger, which undelta cannot read back");
        return fail(input, cannot("cannot read", error));
    }
    if (in_place) {
        // Another file renamed into its name since it was looked at could be one this run has coded.
        if (data.status.identity != input_status.identity) {
            return fail(output, cannot("cannot replace", changed_meanwhile()));
        }
        output_status = data.status;
    }
    std::error_code error;
    ResultFile result = ResultFile::open(output, output_status, error);
    if (error) return fail(output, result_failure_text(error));
    if (auto refusal = write_coded(input, data.span(), output, result, in_place ? &held : nullptr)) {
        report(*refusal);
        return failed_status;
    }
    return 0;
}

}  // namespace

const Command endelta_command{
    .syntax = {.least_names = 1, .most_names = 2},
    .run = run_endelta,
};

}  // namespace kit

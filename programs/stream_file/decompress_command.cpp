#include "stream_file/decompress_command.hpp"

#include "stream_file/background_sink.hpp"
#include "stream_form/file_stream.hpp"
#include "stream_form/stream_test.hpp"
#include "util/console.hpp"
#include "util/file.hpp"
#include "util/named_files.hpp"
#include "util/removed_on_signal.hpp"
#include "util/replacement_file.hpp"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr const char* credit = "- gamedata kit";

// Outputs from this size on are written on a thread of their own while the decoding goes on, as the decoder
// hands them out in chunks of 1 MiB (lzss/decode_lzss.cpp); for a small one, starting the thread would cost
// more than it saves.
constexpr std::uint32_t background_from = 8 << 20;

void print_size(const char* label, std::uint64_t size) {
    print_format("%s size: %" PRIu64 "(0x%04" PRIX64 ")\n", label, size, size);
}

// Takes "@@TMP@@.DAT" for this run alone. What the name holds is written only when it is a plain file of the
// runner's own with no other name, and not the input: never a link's target, another user's file or the input.
File take_temp_file(const FileStatus& input) {
    // An input that is the temporary file would wait for ever on Windows, where its own open shuts the lock out.
    FileStatus named;
    if (!path_status(temp_file_name, named) && named.identity == input.identity) return {};
    std::error_code error;
    File temp = File::open_locked(temp_file_name, error);
    FileStatus status;
    if (error || temp.status(status)) return {};
    const bool own = status.regular && status.links == 1 && owned_by_runner(status);
    if (!own || status.identity == input.identity || temp.truncate()) return {};
    return temp;
}

// What the decoding came to: the temporary file is to take the input's place only when it is complete.
struct Outcome {
    bool complete;
    int status;
};

// A stream that is not clean is refused whole: its output would be short, run past the stated size, or
// stand for bytes that were never part of a stream.
Outcome refuse(const std::string& name, Verdict verdict) {
    struct Unclean {
        const char* nature;
        int status;
    };
    const Unclean unclean = verdict == Verdict::truncated ? Unclean{"a truncated stream", truncated_stream}
                            : verdict == Verdict::broken  ? Unclean{"a broken stream", broken_stream}
                                                          : Unclean{"a stream with surplus bytes", surplus_stream};
    print_format("error: %s is %s; see kitinfo %s\n", name.c_str(), unclean.nature, name.c_str());
    return {false, unclean.status};
}

// Decodes the stream behind the header of `input`, which stands at its first byte, into `temp`.
Outcome decompress(const Decompressor& command, const std::string& name, File& input, File& temp,
                   std::uint32_t original_size, std::uint32_t compressed_size) {
    print_size("original", original_size);
    FileSource source(input);
    FileSink plain(temp);
    std::optional<BackgroundSink> background;
    ByteSink& sink = original_size >= background_from ? static_cast<ByteSink&>(background.emplace(temp)) : plain;
    const StreamDecoding decoding = decode_stream(source, command.form, original_size, compressed_size, sink);
    if (decoding.read_error) {
        print_format("error: can't read %s\n", name.c_str());
        return {false, cannot_decompress};
    }
    if (decoding.write_error) {
        print("error: can't write tempfile\n");
        return {false, cannot_decompress};
    }
    if (decoding.test.verdict != Verdict::clean) return refuse(name, decoding.test.verdict);
    print("\ncomplete.\n");
    return {true, decompressed};
}

// Decompresses one input in place; `expected` is its identity when the run's names were told apart.
int decompress_file(const Decompressor& command, const std::string& name,
                    const std::optional<FileIdentity>& expected) {
    std::error_code error;
    // Held, and locked against other runs of the kit, until it is replaced; one that another run holds is not
    // opened. Its status is taken before a byte is read, so that any change after it refuses the replacement.
    File input = File::open_to_replace(name, error);
    FileStatus status;
    // A file that is not the one the names were told apart by may be one this run has replaced already.
    if (error || input.status(status) || !status.regular || (expected && status.identity != *expected)) {
        print_format("error: can't open %s\n", name.c_str());
        return cannot_open_input;
    }
    print_format("filename: %s\n", name.c_str());
    const std::size_t header_length = command.form.header_length();
    if (status.size < header_length) {
        print_format("error: %s is too short for its header\n", name.c_str());
        return not_a_stream;
    }
    const std::uint64_t compressed_size = status.size - header_length;
    if (compressed_size > stream_max_size) {
        print_format("error: %s is too large for 32-bit sizes\n", name.c_str());
        return not_a_stream;
    }
    print_size("compress", compressed_size);
    std::array<std::uint8_t, 8> header{};
    const std::span<std::uint8_t> header_bytes(header.data(), header_length);
    if (input.read_exact(header_bytes)) {
        print_format("error: can't read %s\n", name.c_str());
        return cannot_decompress;
    }
    // Without its signature nothing is decoded: the file is left as it was, once the temporary file is taken.
    const std::optional<std::uint32_t> original_size = read_original_size(command.form, header_bytes);
    // A file that is no stream at all (plain data, a decompressed file edited) mostly states such a size, and
    // is told so without a byte written.
    if (original_size && *original_size > largest_reachable_size(compressed_size)) {
        print_size("original", *original_size);
        print_format("error: %s states an original size that its stream cannot reach; see kitinfo %s\n",
                     name.c_str(), name.c_str());
        return unreachable_size;
    }

    // Up to the record of the temporary file, which a signal in between would leave behind.
    std::optional<SignalsHeld> held(std::in_place);
    File temp = take_temp_file(status);
    FileStatus temp_status;
    if (!temp.is_open() || temp.status(temp_status)) {
        print("error: can't open tempfile\n");
        return cannot_open_temp;
    }
    RemovedOnSignal guard(temp_file_name, temp_status.identity);
    held.reset();
    const Outcome outcome = original_size ? decompress(command, name, input, temp, *original_size,
                                                       static_cast<std::uint32_t>(compressed_size))
                                          : Outcome{false, decompressed};
    // A result whose report is lost would leave the user no way to tell it from the input: it takes the
    // input's place only once the whole report is out.
    const bool reported = flush_console();
    if (!outcome.complete || !reported) {
        (void)temp.remove(temp_file_name);
        if (outcome.status != decompressed) return outcome.status;
        return reported ? decompressed : console_failed_status;
    }
    // Replaces the input only as it was read, and as long as it is so still.
    if (move_over_same(temp, temp_file_name, name, status, &input)) {
        // Left for the next run to take over, which the input's owner and mode might keep it from.
        (void)temp.take_permissions(temp_status);
        print_format("error: can't replace %s\n", name.c_str());
        return cannot_replace;
    }
    guard.release();
    return decompressed;
}

}  // namespace

const char* build_date() { return __DATE__; }

namespace {

void print_banner(const Decompressor& command) {
    print_format("%s (%s) %s\n", command.title, build_date(), credit);
}

int run_decompress(const Decompressor& command, const Arguments& arguments) {
    print_banner(command);
    int first_failure = decompressed;
    const std::vector<NamedFile> files = tell_apart(arguments.names);
    for (const NamedFile& file : files) {
        int status;
        if (file.earlier) {
            // Decompressing the result a second time would turn it into garbage.
            print_format("error: %s is the same file as %s\n", file.name.c_str(), files[*file.earlier].name.c_str());
            status = cannot_open_input;
        } else {
            status = decompress_file(command, file.name,
                                     file.error ? std::nullopt : std::optional(file.status.identity));
        }
        if (first_failure == decompressed) first_failure = status;
    }
    return first_failure;
}

}  // namespace

Command decompress_command(const Decompressor& decompressor) {
    return {
        .syntax = {.least_names = 1, .expands_wildcards = true},
        .run = [decompressor](const Arguments& arguments) { return run_decompress(decompressor, arguments); },
        // An option is never taken for a file: the file after it would be decompressed, whatever it meant.
        .usage_error =
            [decompressor] {
                print_banner(decompressor);
                print("usage: ");
                print(decompressor.name);
                print(" <filename>\n");
                return int{no_file_name};
            },
    };
}

}  // namespace kit

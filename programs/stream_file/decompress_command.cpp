#include "stream_file/decompress_command.hpp"

#include "stream_file/background_sink.hpp"
#include "stream_file/files_in_order.hpp"
#include "stream_form/file_stream.hpp"
#include "stream_form/stream_test.hpp"
#include "util/console.hpp"
#include "util/file.hpp"
#include "util/named_files.hpp"
#include "util/processors.hpp"
#include "util/removed_on_signal.hpp"
#include "util/replacement_file.hpp"

#include <algorithm>
#include <cinttypes>
#include <functional>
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

// Gives the temporary file for the input `status`, open for reading and writing and empty, or nothing when it
// cannot be had.
using TakeTemp = std::function<File*(const FileStatus& status)>;

// What was made of one input, up to its replacement.
struct DecodedFile {
    Outcome outcome;
    File input;  // held, and locked against other runs of the kit, until it is replaced
    FileStatus status;  // of the input as it was read
};

// Decodes one input into the temporary file `take_temp` gives, printing each step; `expected` is the input's
// identity when the run's names were told apart.
DecodedFile decode_file(const Decompressor& command, const std::string& name,
                        const std::optional<FileIdentity>& expected, const TakeTemp& take_temp) {
    DecodedFile decoded{.outcome = {false, decompressed}, .input = {}, .status = {}};
    const auto refused = [&](int status) {
        decoded.outcome.status = status;
        return std::move(decoded);
    };
    std::error_code error;
    // Its status is taken before a byte is read, so that any change after it refuses the replacement; one that
    // another run holds is not opened.
    decoded.input = File::open_to_replace(name, error);
    const FileStatus& status = decoded.status;
    // A file that is not the one the names were told apart by may be one this run has replaced already.
    if (error || decoded.input.status(decoded.status) || !status.regular ||
        (expected && status.identity != *expected)) {
        print_format("error: can't open %s\n", name.c_str());
        return refused(cannot_open_input);
    }
    print_format("filename: %s\n", name.c_str());
    const std::size_t header_length = command.form.header_length();
    if (status.size < header_length) {
        print_format("error: %s is too short for its header\n", name.c_str());
        return refused(not_a_stream);
    }
    const std::uint64_t compressed_size = status.size - header_length;
    if (compressed_size > stream_max_size) {
        print_format("error: %s is too large for 32-bit sizes\n", name.c_str());
        return refused(not_a_stream);
    }
    print_size("compress", compressed_size);
    std::array<std::uint8_t, 8> header{};
    const std::span<std::uint8_t> header_bytes(header.data(), header_length);
    if (decoded.input.read_exact(header_bytes)) {
        print_format("error: can't read %s\n", name.c_str());
        return refused(cannot_decompress);
    }
    // Without its signature nothing is decoded: the file is left as it was, once the temporary file is taken.
    const std::optional<std::uint32_t> original_size = read_original_size(command.form, header_bytes);
    // A file that is no stream at all (plain data, a decompressed file edited) mostly states such a size, and
    // is told so without a byte written.
    if (original_size && *original_size > largest_reachable_size(compressed_size)) {
        print_size("original", *original_size);
        print_format("error: %s states an original size that its stream cannot reach; see kitinfo %s\n",
                     name.c_str(), name.c_str());
        return refused(unreachable_size);
    }
    File* temp = take_temp(status);
    if (!temp) {
        print("error: can't open tempfile\n");
        return refused(cannot_open_temp);
    }
    if (original_size) {
        decoded.outcome = decompress(command, name, decoded.input, *temp, *original_size,
                                     static_cast<std::uint32_t>(compressed_size));
    }
    return decoded;
}

std::optional<FileIdentity> expected_identity(const NamedFile& file) {
    return file.error ? std::nullopt : std::optional(file.status.identity);
}

// The status of a file whose report could not be written: its own failure, if it had one.
int unreported(const Outcome& outcome) {
    return outcome.status != decompressed ? outcome.status : console_failed_status;
}

// The one name of the run: decoded into "@@TMP@@.DAT" in the current directory, which it waits for while another
// run holds it, and moved over the input from there.
int decompress_through_temp_file(const Decompressor& command, const NamedFile& file) {
    const std::string& name = file.name;
    // Up to the record of the temporary file, which a signal in between would leave behind.
    std::optional<SignalsHeld> held;
    File temp;
    FileStatus temp_status;
    std::optional<RemovedOnSignal> guard;
    const auto take_temp = [&](const FileStatus& input) -> File* {
        held.emplace();
        temp = take_temp_file(input);
        const bool taken = temp.is_open() && !temp.status(temp_status);
        if (taken) guard.emplace(temp_file_name, temp_status.identity);
        held.reset();
        return taken ? &temp : nullptr;
    };
    DecodedFile decoded = decode_file(command, name, expected_identity(file), take_temp);
    if (!guard) return decoded.outcome.status;
    // A result whose report is lost would leave the user no way to tell it from the input: it takes the
    // input's place only once the whole report is out.
    const bool reported = flush_console();
    if (!decoded.outcome.complete || !reported) {
        (void)temp.remove(temp_file_name);
        return reported ? decoded.outcome.status : unreported(decoded.outcome);
    }
    // Replaces the input only as it was read, and as long as it is so still.
    if (move_over_same(temp, temp_file_name, name, decoded.status, &decoded.input)) {
        // Left for the next run to take over, which the input's owner and mode might keep it from.
        (void)temp.take_permissions(temp_status);
        print_format("error: can't replace %s\n", name.c_str());
        return cannot_replace;
    }
    guard->release();
    return decompressed;
}

// One of many names, decoded on any thread into a file of its own beside it and made durable there.
struct DecodedBeside {
    DecodedFile decoded;
    std::optional<ReplacementFile> result;
};

DecodedBeside decode_beside(const Decompressor& command, const std::vector<NamedFile>& files, std::size_t i) {
    const NamedFile& file = files[i];
    DecodedBeside beside;
    if (file.earlier) {
        // Decompressing the result a second time would turn it into garbage.
        print_format("error: %s is the same file as %s\n", file.name.c_str(), files[*file.earlier].name.c_str());
        beside.decoded.outcome = {false, cannot_open_input};
        return beside;
    }
    const auto take_temp = [&](const FileStatus&) -> File* {
        std::error_code error;
        beside.result.emplace(ReplacementFile::create_beside(file.name, error));
        if (!error) return &beside.result->file();
        beside.result.reset();
        return nullptr;
    };
    beside.decoded = decode_file(command, file.name, expected_identity(file), take_temp);
    DecodedFile& decoded = beside.decoded;
    if (decoded.outcome.complete && beside.result->make_durable(decoded.status)) {
        beside.result->let_go();
        print_format("error: can't replace %s; the result stays in %s\n", file.name.c_str(),
                     beside.result->path().c_str());
        decoded.outcome = {false, cannot_replace};
    }
    return beside;
}

// Many names: each file decoded beside itself, on every processor the run may use; the results are made durable
// together, and each takes its input's name in the order of the names, once its lines and those of every file
// before it are out.
int decompress_beside(const Decompressor& command, const std::vector<NamedFile>& files) {
    int first_failure = decompressed;
    std::vector<std::string> replaced;
    const auto finish = [&](std::size_t i, DecodedBeside& beside, std::string text) {
        print(text);
        Outcome& outcome = beside.decoded.outcome;
        const bool reported = flush_console();
        if (!reported) outcome.status = unreported(outcome);
        const std::string& name = files[i].name;
        if (reported && outcome.complete) {
            // Replaces the input only as it was read, and as long as it is so still.
            if (beside.result->take_place(beside.decoded.status, &beside.decoded.input)) {
                beside.result->let_go();
                print_format("error: can't replace %s; the result stays in %s\n", name.c_str(),
                             beside.result->path().c_str());
                outcome.status = cannot_replace;
            } else {
                replaced.push_back(name);
            }
        }
        if (first_failure == decompressed) first_failure = outcome.status;
        return reported;
    };
    FilesInOrder<DecodedBeside> run(
        files.size(), [&](std::size_t i) { return files[i].error ? 0 : files[i].status.size; },
        [&](std::size_t i) { return decode_beside(command, files, i); }, finish);
    run.run(usable_processors());
    sync_folders_of(replaced);
    return first_failure;
}

}  // namespace

const char* build_date() { return __DATE__; }

namespace {

void print_banner(const Decompressor& command) {
    print_format("%s (%s) %s\n", command.title, build_date(), credit);
}

int run_decompress(const Decompressor& command, const Arguments& arguments) {
    print_banner(command);
    const std::vector<NamedFile> files = tell_apart(arguments.names);
    return files.size() == 1 ? decompress_through_temp_file(command, files.front()) : decompress_beside(command, files);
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

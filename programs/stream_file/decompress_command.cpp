#include "stream_file/decompress_command.hpp"

#include "stream_file/decode_file.hpp"
#include "util/background_closer.hpp"
#include "util/console.hpp"
#include "util/file.hpp"
#include "util/named_files.hpp"
#include "util/processors.hpp"
#include "util/removed_on_signal.hpp"
#include "util/replacement_file.hpp"
#include "util/work_ahead_in_order.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace kit {
namespace {

constexpr const char* credit = "- gamedata kit";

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

std::optional<FileIdentity> expected_identity(const NamedFile& file) {
    return file.error ? std::nullopt : std::optional(file.status.identity);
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

// One of many names, decoded on any thread into a file of its own beside it, and set on its way to the disk there.
struct DecodedBeside {
    DecodedFile decoded;
    std::optional<ReplacementFile> result;
    std::error_code unsynced;  // the failure to make the result durable
};

// A result that cannot take its input's place stays beside it, under the name the line gives.
int keep_beside(const std::string& name, ReplacementFile& result) {
    result.let_go();
    print_format("error: can't replace %s; the result stays in %s\n", name.c_str(), result.path().c_str());
    return cannot_replace;
}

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
    if (decoded.outcome.complete && beside.result->start_durable(decoded.status)) {
        decoded.outcome = {false, keep_beside(file.name, *beside.result)};
    }
    return beside;
}

// Many names: each file decoded beside itself, on every processor the run may use; the results are synced in
// rounds, and each takes its input's name in the order of the names, once its lines and those of every file
// before it are out.
int decompress_beside(const Decompressor& command, const std::vector<NamedFile>& files) {
    int first_failure = decompressed;
    std::vector<std::string> replaced;
    BackgroundCloser closer(most_files_held);
    const auto finish = [&](std::size_t i, DecodedBeside& beside, std::string text) {
        print(text);
        Outcome& outcome = beside.decoded.outcome;
        const std::string& name = files[i].name;
        if (outcome.complete && beside.unsynced) outcome = {false, keep_beside(name, *beside.result)};
        const bool reported = flush_console();
        if (!reported) outcome.status = unreported(outcome);
        if (reported && outcome.complete) {
            // Replaces the input only as it was read, and as long as it is so still.
            if (beside.result->take_place(beside.decoded.status, &beside.decoded.input)) {
                outcome.status = keep_beside(name, *beside.result);
            } else {
                replaced.push_back(name);
                closer.close(std::move(beside.decoded.input));
            }
        }
        if (first_failure == decompressed) first_failure = outcome.status;
        return reported;
    };
    WorkAheadInOrder<DecodedBeside> run(
        files.size(), [&](std::size_t i) { return files[i].error ? 0 : files[i].status.size; },
        [&](std::size_t i) { return decode_beside(command, files, i); }, finish,
        [](std::size_t, DecodedBeside& beside) {
            if (beside.decoded.outcome.complete) beside.unsynced = beside.result->finish_durable();
        });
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

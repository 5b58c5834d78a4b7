#include "stream_file/encode_command.hpp"

#include "stream_form/file_stream.hpp"
#include "stream_form/stream_encoding.hpp"
#include "stream_form/stream_test.hpp"
#include "util/arguments.hpp"
#include "util/background_closer.hpp"
#include "util/console.hpp"
#include "util/file_line.hpp"
#include "util/named_files.hpp"
#include "util/os_error.hpp"
#include "util/processors.hpp"
#include "util/read_file.hpp"
#include "util/refusal.hpp"
#include "util/replacement_file.hpp"
#include "util/work_ahead_in_order.hpp"

#include <algorithm>
#include <cinttypes>
#include <new>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {
namespace {

// Why the file `name` is left as it was: a step and the system's text.
Refusal os_refusal(const std::string& name, const char* step, std::error_code error) {
    return {name, std::string(step) + ": " + os_error_text(error)};
}

// Compares what the decoder produces with the input.
class ComparingSink final : public ByteSink {
public:
    explicit ComparingSink(std::span<const std::uint8_t> expected) : expected_(expected) {}

    std::error_code write(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() > expected_.size() - compared_ ||
            !std::equal(bytes.begin(), bytes.end(), expected_.begin() + static_cast<std::ptrdiff_t>(compared_))) {
            differs_ = true;
        }
        compared_ += std::min(bytes.size(), expected_.size() - compared_);
        return {};
    }

    [[nodiscard]] bool same() const { return !differs_ && compared_ == expected_.size(); }

private:
    std::span<const std::uint8_t> expected_;
    std::size_t compared_ = 0;
    bool differs_ = false;
};

// Writes the header and one stream into a new file beside `name`: the shortest stream, or for a form with a
// signature, where that holds the signature after the file's start, the shortest that does not.
std::variant<ReplacementFile, Refusal> write_compressed(const Encoder& command, const std::string& name,
                                                        std::span<const std::uint8_t> input,
                                                        const StreamHeader& header, unsigned threads,
                                                        std::uint64_t& stream_size) {
    std::optional<ReplacementFile> result;
    std::optional<FileSink> file;
    const auto attempt = [&](std::error_code& error) -> ByteSink* {
        // An attempt before this one is removed with its file.
        file.reset();
        result.reset();
        result.emplace(ReplacementFile::create_beside(name, error));
        if (!error) error = result->write_all(header.span());
        if (error) return nullptr;
        return &file.emplace(result->file());
    };
    const FormEncoding encoding = encode_in_form(input, command.form, header, attempt, threads);
    switch (encoding.end) {
    case FormEncodingEnd::written:
        stream_size = encoding.stream_size;
        return std::move(*result);
    case FormEncodingEnd::signature_everywhere:
        return Refusal{name, "cannot compress: every stream of it would hold the signature"};
    case FormEncodingEnd::too_large: return Refusal{name, "cannot compress: the stream would be 4 GiB or more"};
    case FormEncodingEnd::failed: break;
    }
    return os_refusal(name, "cannot write the result", encoding.error);
}

// Decodes the new file beside `name` back through its own descriptor: it must test clean and give back the input.
std::optional<Refusal> check_result(const StreamForm& form, const std::string& name, ReplacementFile& result,
                                    std::span<const std::uint8_t> input, const StreamHeader& header,
                                    std::uint64_t stream_size) {
    File& file = result.file();
    std::array<std::uint8_t, 8> read_header{};
    std::error_code error = file.rewind();
    if (!error) error = file.read_exact({read_header.data(), header.length});
    if (error) return os_refusal(name, "cannot check the result", error);
    FileSource source(file);
    ComparingSink compare(input);
    const StreamDecoding decoded = decode_stream(source, form, static_cast<std::uint32_t>(input.size()),
                                                 static_cast<std::uint32_t>(stream_size), compare);
    if (decoded.read_error) return os_refusal(name, "cannot check the result", decoded.read_error);
    if (decoded.test.verdict != Verdict::clean || !compare.same() ||
        !std::equal(header.span().begin(), header.span().end(), read_header.begin())) {
        return Refusal{name, "cannot compress: the result does not decode to the file"};
    }
    return std::nullopt;
}

// Whether a file that is already a clean stream of the form is compressed once more, and how many files are
// worked on at once.
constexpr std::uint32_t most_jobs = 256;
constexpr OptionRule option_rules[] = {
    {.name = "--again"},
    {.name = "--jobs", .value = OptionValue::count, .once = true, .most = most_jobs},
};

// One file compressed and checked beside itself, up to taking its place; nothing when it is left as it was.
struct EncodedFile {
    bool failed = false;
    std::optional<ReplacementFile> result;  // durable, with the file's permissions
    File held;  // the file, held and locked against other runs of the kit until it is replaced
    FileStatus status;  // of the file as it was read
};

// Compresses one file beside itself, on any thread, its matches found on `threads` more, and makes the result
// durable.
EncodedFile encode_file(const Encoder& command, const NamedFile& file, bool again, unsigned threads) {
    const std::string& name = file.name;
    EncodedFile encoded;
    const auto refused = [&](const Refusal& refusal) {
        report(refusal);
        encoded.failed = true;
        return std::move(encoded);
    };
    if (file.error) return refused(os_refusal(name, "cannot read", file.error));
    // A pipe or a device would be replaced by a plain file holding whatever could be read of it.
    if (!file.status.regular) return refused({name, "cannot read: not a plain file"});
    FileData data;
    if (std::error_code error = read_file(name, stream_max_size, data, &encoded.held)) {
        if (error == std::errc::file_too_large) return refused({name, "cannot compress: 4 GiB or more"});
        if (error == std::errc::not_enough_memory) return refused({name, "cannot compress: out of memory"});
        return refused(os_refusal(name, "cannot read", error));
    }
    encoded.status = data.status;
    // Another file renamed into its name since the names were told apart could be one this run has made.
    if (data.status.identity != file.status.identity) {
        return refused(os_refusal(name, "cannot replace", changed_meanwhile()));
    }
    // A folder where one member of many was decompressed would otherwise have the others compressed twice.
    if (!again && clean_stream(data.span(), command.form)) {
        return refused({name, "already compressed; --again compresses it once more"});
    }
    const StreamHeader header = make_header(command.form, static_cast<std::uint32_t>(data.size));
    std::uint64_t stream_size = 0;
    try {
        std::variant<ReplacementFile, Refusal> written =
            write_compressed(command, name, data.span(), header, threads, stream_size);
        if (const auto* refusal = std::get_if<Refusal>(&written)) return refused(*refusal);
        ReplacementFile& result = std::get<ReplacementFile>(written);
        if (auto refusal = check_result(command.form, name, result, data.span(), header, stream_size)) {
            return refused(*refusal);
        }
        print_format("%s: %" PRIu64 " -> %" PRIu64 "\n", name.c_str(), std::uint64_t{data.size},
                     header.length + stream_size);
        if (std::error_code error = result.make_durable(data.status)) {
            return refused(os_refusal(name, "cannot replace", error));
        }
        encoded.result.emplace(std::move(result));
    } catch (const std::bad_alloc&) {
        return refused({name, "cannot compress: out of memory"});
    }
    return encoded;
}

// Each file is compressed beside itself, several at once, and takes its name in the order of the names once its
// line and those of every file before it are out; the folders are synced once at the end.
int run_encode(const Encoder& command, const Arguments& arguments) {
    bool failed = false;
    const bool again = arguments.given("--again");
    const std::vector<NamedFile> files = tell_apart(arguments.names);
    std::vector<std::string> replaced;
    BackgroundCloser closer(most_files_held);
    const unsigned processors = usable_processors();
    const unsigned at_once = arguments.count("--jobs").value_or(processors);
    // Each file worked on at once gets its share of the processors, so that the run keeps within them.
    const unsigned threads =
        std::max(1u, processors / static_cast<unsigned>(std::clamp<std::size_t>(files.size(), 1, at_once)));
    const auto work = [&](std::size_t i) {
        const NamedFile& file = files[i];
        if (!file.earlier) return encode_file(command, file, again, threads);
        // Compressed twice, it would need two decompressions.
        print_file_line(file.name, "the same file as " + files[*file.earlier].name + ", done once");
        return EncodedFile{};
    };
    const auto finish = [&](std::size_t i, EncodedFile& encoded, std::string text) {
        print(text);
        // A file replaced without its line would leave a script unaware of it.
        const bool reported = flush_console();
        failed = failed || encoded.failed || (!reported && encoded.result);
        if (!reported || !encoded.result) return reported;
        if (std::error_code error = encoded.result->take_place(encoded.status, &encoded.held)) {
            report(os_refusal(files[i].name, "cannot replace", error));
            failed = true;
        } else {
            replaced.push_back(files[i].name);
            closer.close(std::move(encoded.held));
        }
        return true;
    };
    WorkAheadInOrder<EncodedFile> run(
        files.size(), [&](std::size_t i) { return files[i].error ? 0 : files[i].status.size; }, work, finish);
    run.run(at_once);
    sync_folders_of(replaced);
    return failed ? failed_status : 0;
}

}  // namespace

Command encode_command(const Encoder& encoder) {
    return {
        .syntax = {.options = option_rules, .least_names = 1, .expands_wildcards = true},
        .run = [encoder](const Arguments& arguments) { return run_encode(encoder, arguments); },
    };
}

}  // namespace kit

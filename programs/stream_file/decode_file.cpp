#include "stream_file/decode_file.hpp"

#include "stream_file/background_sink.hpp"
#include "stream_form/file_stream.hpp"
#include "stream_form/stream_test.hpp"
#include "util/console.hpp"

#include <array>
#include <cinttypes>
#include <span>
#include <utility>

namespace kit {
namespace {

// Outputs from this size on are written on a thread of their own while the decoding goes on, as the decoder
// hands them out in chunks of 1 MiB (lzss/decode_lzss.cpp); for a small one, starting the thread would cost
// more than it saves.
constexpr std::uint32_t background_from = 8 << 20;

void print_size(const char* label, std::uint64_t size) {
    print_format("%s size: %" PRIu64 "(0x%04" PRIX64 ")\n", label, size, size);
}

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

}  // namespace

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

int unreported(const Outcome& outcome) {
    return outcome.status != decompressed ? outcome.status : console_failed_status;
}

}  // namespace kit

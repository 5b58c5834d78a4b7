/*
 * Runs a decompress command on one file in place. run_decompress checks the input and opens a
 * temporary file, decompress reads the header and streams the rest through decode_lzss by way of
 * two small adapters, and replace_input then puts the result over the input. The input is only
 * read until decoding has completed and the temporary file has closed without error, so a failure
 * before that leaves it as it was.
 */
#include "lzss/decompress_command.hpp"

#include "util/console.hpp"
#include "util/endian.hpp"
#include "util/file.hpp"
#include "util/replacement_file.hpp"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <memory>
#include <vector>

namespace kit {
namespace {

constexpr const char* credit = "- gamedata kit";

// Borrows the File, which must outlive it. Reading goes on from where the file stands, so the
// decoder starts behind the header that decompress has taken.
class FileSource final : public ByteSource {
public:
    explicit FileSource(File& file) : file_(file) {}
    std::error_code read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        return file_.read_some(buffer, count);
    }

private:
    File& file_;
};

class FileSink final : public ByteSink {
public:
    explicit FileSink(File& file) : file_(file) {}
    std::error_code write(std::span<const std::uint8_t> bytes) override { return file_.write_all(bytes); }

private:
    File& file_;
};

void print_size(const char* label, std::uint64_t size) {
    // The hex form is padded to at least four digits: 300 prints as 300(0x012C).
    print_format("%s size: %" PRIu64 "(0x%04" PRIX64 ")\n", label, size, size);
}

// Copies the decompressed content beside the input, for an input on another
// file system than the temporary file, and moves it over the input.
std::error_code copy_over(const std::string& target, const FileStatus& input) {
    std::error_code error;
    File temp = File::open_read(temp_file_name, error);
    if (error) return error;
    ReplacementFile replacement = ReplacementFile::create_beside(target, error);
    if (error) return error;
    std::vector<std::uint8_t> buffer(256 * 1024);
    for (;;) {
        std::size_t count = 0;
        if ((error = temp.read_some(buffer, count))) return error;
        // A count of zero without an error is the end of the file.
        if (count == 0) break;
        if ((error = replacement.write_all({buffer.data(), count}))) return error;
    }
    // Every error up to here returns with the temporary file still in place, since it is removed
    // only after the commit.
    if ((error = replacement.commit(input.mode, input.identity))) return error;
    // The input holds the content now; a temporary file that will not go is only clutter.
    (void)remove_file(temp_file_name);
    return {};
}

std::error_code replace_input(const std::string& name, const FileStatus& input) {
    // A rename cannot cross file systems, and that one error leads to the copy; any other goes
    // back to the caller.
    std::error_code error = rename_over_same(temp_file_name, name, input.identity);
    if (error == std::errc::cross_device_link) return copy_over(name, input);
    return error;
}

// The temporary file is renamed over the input: a pipe or a device by its name would keep nothing written to it.
bool is_regular(const File& file) {
    FileStatus status;
    return !file.status(status) && status.regular;
}

bool is_temp_file(const FileStatus& input) {
    FileStatus temp;
    // Identities are compared, not names, so another path to the same file is caught too. When no
    // temporary file exists, path_status fails and the answer is false.
    return !path_status(temp_file_name, temp) && temp.identity == input.identity;
}

// An unsigned_file lacks the command's signature; it is left alone, yet the run returns the same
// code as for a complete one.
enum class Outcome { complete, unsigned_file, failed };

// Decodes the stream behind the header of `input` into `temp` and closes it.
Outcome decompress(const DecompressCommand& command, const std::string& name, File& input, File& temp,
               std::uint32_t compressed_size) {
    std::array<std::uint8_t, 8> header{};
    std::span<std::uint8_t> header_bytes(header.data(), command.header_length());
    if (input.read_exact(header_bytes)) {
        print_format("error: can't read %s\n", name.c_str());
        return Outcome::failed;
    }
    if (command.signature && !std::equal(command.signature->begin(), command.signature->end(), header.begin())) {
        return Outcome::unsigned_file;
    }
    // The size is the header's last four bytes, whatever comes before them. Bytes 00 00 10 00 give
    // 4096 as big-endian and 1048576 as little-endian.
    const std::uint8_t* size_field = header_bytes.last(4).data();
    std::uint32_t original_size = command.big_endian_size ? load_be32(size_field) : load_le32(size_field);
    print_size("original", original_size);

    FileSource source(input);
    FileSink sink(temp);
    LzssResult result = decode_lzss(source, compressed_size, sink, original_size, command.addressing);
    if (result.read_error) {
        print_format("error: can't read %s\n", name.c_str());
        return Outcome::failed;
    }
    // The close runs only when the writes succeeded, and its own error counts as a failed write,
    // so an incomplete file never replaces the input.
    if (result.write_error || temp.close()) {
        print("error: can't write tempfile\n");
        return Outcome::failed;
    }
    print("\ncomplete.\n");
    return Outcome::complete;
}

}  // namespace

const char* build_date() { return __DATE__; }

int run_decompress(const DecompressCommand& command, std::span<const std::string> args) {
    print_format("%s (%s) %s\n", command.title, build_date(), credit);
    if (args.size() < 2) {
        print(command.usage);
        return no_file_name;
    }
    const std::string& name = args[1];
    std::error_code error;
    File input = File::open_read(name, error);
    FileStatus status;
    if (error || input.status(status) || !status.regular) {
        print_format("error: can't open %s\n", name.c_str());
        return cannot_open_input;
    }
    print_format("filename: %s\n", name.c_str());
    if (status.size < command.header_length()) {
        print_format("error: %s is too short for its header\n", name.c_str());
        return not_a_stream;
    }
    // The length check above keeps this unsigned subtraction from wrapping; a file that is all
    // header gives 0.
    const std::uint64_t compressed_size = status.size - command.header_length();
    if (compressed_size > std::numeric_limits<std::uint32_t>::max()) {
        print_format("error: %s is too large for 32-bit sizes\n", name.c_str());
        return not_a_stream;
    }
    print_size("compress", compressed_size);

    // Truncating the temporary file would destroy an input that is that very file.
    File temp = is_temp_file(status) ? File() : File::create_read_write(temp_file_name, error);
    // The File left unopened for an input that is the temporary file ends here too, with the same
    // message.
    if (!temp.is_open() || !is_regular(temp)) {
        print("error: can't open tempfile\n");
        return cannot_open_temp;
    }
    // The replacement keeps the input's permissions; not every file system has them.
    (void)temp.set_mode(status.mode);
    Outcome outcome = decompress(command, name, input, temp, static_cast<std::uint32_t>(compressed_size));
    // Both files are closed before the replacement, as Windows can refuse to rename or replace a
    // file that is still open.
    input = File();
    temp = File();
    if (outcome != Outcome::complete) {
        (void)remove_file(temp_file_name);
        return outcome == Outcome::failed ? cannot_decompress : decompressed;
    }
    if (replace_input(name, status)) {
        print_format("error: can't replace %s\n", name.c_str());
        return cannot_replace;
    }
    return decompressed;
}

}  // namespace kit

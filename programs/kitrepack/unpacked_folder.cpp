/*
 * Reads an unpacked folder back for a repack and finds out which part files differ from what the
 * manifest records. The manifest comes first, since it names the files to look at; the status then
 * taken of each file is what the checksum pass and the later full read compare against, so a file
 * altered between the steps ends in an error and is not mixed into the result. The list of files
 * runs parallel to the manifest's parts, index for index, and must not be reordered or filtered.
 * Failures to read a part are stored during the parallel pass and thrown only in the comparison
 * after it.
 */
#include "kitrepack/unpacked_folder.hpp"

#include "kitrepack/at_once.hpp"
#include "kitrepack/file_range.hpp"
#include "manifest/manifest_json.hpp"
#include "util/file_blocks.hpp"
#include "util/folder.hpp"
#include "util/os_error.hpp"
#include "util/read_file.hpp"

#include <algorithm>
#include <set>

namespace kit {
namespace {

// Far more than a manifest of the most parts a 4 GiB source can hold needs.
constexpr std::uint64_t max_manifest_size = std::uint64_t{1} << 30;

std::string inside(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

Refusal cannot_read_manifest(const std::string& folder, std::error_code error) {
    return {folder, "cannot read its manifest " + std::string(manifest_file_name) + ": " + os_error_text(error)};
}

Refusal cannot_read_part(const std::string& path, std::error_code error) {
    return {path, "cannot read: " + os_error_text(error)};
}

// The checksum of the part file at `path`, which must still be as `seen` found it.
std::error_code checksum_in_blocks(const std::string& path, const FileStatus& seen, std::span<std::uint8_t> buffer,
                                   Checksum& checksum) {
    std::error_code error;
    File file = File::open_read(path, error);
    FileStatus opened;
    if (!error) error = file.status(opened);
    // Compared on the open file and not on the path again, so that the bytes read next belong to
    // the very file whose status was checked.
    if (!error && !unchanged_since(seen, opened)) error = changed_meanwhile();
    ChecksumState state;
    if (!error) error = read_blocks(file, seen.size, buffer, [&](std::span<const std::uint8_t> block) {
        state.add(block);
    });
    // The status was compared before the reading, so the size is checked once more after the last
    // block.
    if (!error) error = file.check_size(seen.size);
    // Set on failure too, then covering only the blocks that were read, or none: the error must be
    // looked at before the checksum is used.
    checksum = state.value();
    return error;
}

}  // namespace

FolderManifest read_folder_manifest(const std::string& folder) {
    FolderManifest read{inside(folder, manifest_file_name), {}, {}, {}};
    FileData data;
    if (auto error = read_file(read.path, max_manifest_size, data)) throw cannot_read_manifest(folder, error);
    std::variant<Manifest, Refusal> manifest =
        read_manifest({reinterpret_cast<const char*>(data.bytes.get()), data.size}, folder);
    if (auto* refusal = std::get_if<Refusal>(&manifest)) throw Refusal{folder, refusal->text + "; nothing was read"};
    read.manifest = std::move(std::get<Manifest>(manifest));
    // The status that came with the bytes just parsed; hold_manifest later compares the file it
    // opens with this one.
    read.status = data.status;
    return read;
}

void hold_manifest(const std::string& folder, FolderManifest& manifest) {
    std::error_code error;
    // Opened before it is compared, so that the check is made on the file that stays held, not on
    // one that could still be swapped before the opening.
    manifest.held = File::open_to_replace(manifest.path, error);
    FileStatus now;
    if (!error) error = manifest.held.status(now);
    if (!error && !unchanged_since(manifest.status, now)) error = changed_meanwhile();
    if (error) throw cannot_read_manifest(folder, error);
}

std::vector<PartFile> look_at_part_files(const std::string& folder, const Manifest& manifest) {
    std::vector<PartFile> files;
    for (const ManifestPart& part : manifest.parts) {
        PartFile file;
        file.path = inside(folder, part.file);
        bool link = false;
        // Asked before the status is taken, so that a missing file gets its own message and a link
        // is refused as a link, whatever it leads to.
        if (auto error = is_link(file.path, link)) {
            throw Refusal{file.path, error == std::errc::no_such_file_or_directory
                                               ? "is missing; kitrepack needs every part the manifest names"
                                               : "cannot read: " + os_error_text(error)};
        }
        if (link) throw Refusal{file.path, "is a link; kitrepack takes only plain files"};
        if (auto error = path_status(file.path, file.status)) {
            throw Refusal{file.path, "cannot read: " + os_error_text(error)};
        }
        if (!file.status.regular) throw Refusal{file.path, "not a plain file"};
        files.push_back(std::move(file));
    }
    return files;
}

std::error_code take_checksums(std::vector<PartFile>& files, const File& source, std::uint64_t source_size,
                               Checksum& source_checksum) {
    // The source first, the longest job; then the files, each through the buffer of the thread that takes it.
    std::error_code source_error;
    // Job 0 is the source and job n is files[n - 1]: three files make four jobs, and job 3 reads
    // files[2]. Each job writes only to its own element, or to the source's two results, so no
    // lock is needed as long as the vector keeps its size.
    for_each_at_once(files.size() + 1, [&](std::size_t index, std::span<std::uint8_t> buffer) {
        if (index == 0) {
            ChecksumState state;
            source_error = read_range(source, 0, source_size, buffer, [&](std::span<const std::uint8_t> block) {
                state.add(block);
            });
            source_checksum = state.value();
            return;
        }
        PartFile& file = files[index - 1];
        // Kept and not thrown, so that the file reported is the first in the manifest's order, not
        // the first that happened to fail on some thread.
        file.error = checksum_in_blocks(file.path, file.status, buffer, file.checksum);
    });
    return source_error;
}

void tell_changed_files(std::vector<PartFile>& files, const Manifest& manifest) {
    for (std::size_t index = 0; index < files.size(); ++index) {
        PartFile& file = files[index];
        if (file.error) throw cannot_read_part(file.path, file.error);
        const ManifestPart& part = manifest.parts[index];
        // Measured against the decoded size and checksum because the folder holds decoded bytes: a
        // part that is 4096 bytes in the source and decodes to 10000 is unchanged only if its file
        // has 10000 bytes with the recorded checksum.
        file.changed = file.status.size != part.decoded_size || file.checksum != part.decoded_checksum;
    }
}

FileData read_part_file(const PartFile& file) {
    FileData data;
    std::error_code error = read_file(file.path, source_max_size, data);
    // The file is opened anew here, after its checksum was taken, so its status is compared again
    // with the one from look_at_part_files.
    if (!error && !unchanged_since(file.status, data.status)) error = changed_meanwhile();
    if (error) throw cannot_read_part(file.path, error);
    return data;
}

std::vector<std::string> files_left_out(const std::string& folder, const Manifest& manifest) {
    std::vector<std::string> entries;
    // A folder that cannot be listed leaves nothing to report; its parts were read all the same.
    (void)list_folder(folder, entries);
    // Starts with the manifest's own name, which no part lists, so that it is not reported as left
    // out.
    std::set<std::string, std::less<>> named{std::string(manifest_file_name)};
    for (const ManifestPart& part : manifest.parts) named.insert(part.file);
    std::vector<std::string> left_out;
    for (const std::string& entry : entries) {
        if (!named.contains(entry)) left_out.push_back(entry);
    }
    std::sort(left_out.begin(), left_out.end());
    return left_out;
}

}  // namespace kit

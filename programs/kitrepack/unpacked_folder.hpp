#pragma once

#include "manifest/manifest.hpp"
#include "util/file.hpp"
#include "util/refusal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <system_error>
#include <string>
#include <vector>

namespace kit {

// The manifest of a folder that kitunpack made, read and checked before any file it names is looked at.
struct FolderManifest {
    std::string path;  // DIR/kit-manifest.json
    Manifest manifest;
    FileStatus status;  // as it was read, for its replacement
    // Open, and locked against other runs of the kit, from hold_manifest until it is replaced: a second repack of
    // the folder meanwhile is refused, so that no two runs rebuild one source from it.
    File held;
};
// Throws a Refusal for a manifest missing, unreadable or not of the schema.
[[nodiscard]] FolderManifest read_folder_manifest(const std::string& folder);
// Holds the manifest read, which must still be as it was read; taken after the source, so that a run that finds
// the source held is refused for the source, as every replacing program is. Throws a Refusal.
void hold_manifest(const std::string& folder, FolderManifest& manifest);

// The file of one part as the folder holds it now.
struct PartFile {
    std::string path;
    FileStatus status;
    Checksum checksum;  // of its bytes, once take_checksums has read them
    std::error_code error;  // what kept take_checksums from reading it
    bool changed = false;  // its size or checksum is no longer the one recorded
    std::vector<std::uint8_t> bytes;  // of a changed one only, to be stored again
};

// Looks at every part's file: it must be a plain file, not a link. Throws a Refusal naming the first that is not, so
// that a folder short of one is refused before any is read.
[[nodiscard]] std::vector<PartFile> look_at_part_files(const std::string& folder, const Manifest& manifest);

// Reads every part file for its checksum, and takes the checksum of `source` alongside, on the cores at once; gives
// the source's. Each file's is kept in it, or what kept it from being read, for read_changed_files to report.
[[nodiscard]] Checksum take_checksums(std::vector<PartFile>& files, std::span<const std::uint8_t> source);

// Tells each file from the one `manifest` records by its size and checksum, and holds each changed one whole. Throws
// a Refusal naming the first file that could not be read.
void read_changed_files(std::vector<PartFile>& files, const Manifest& manifest);

// The entries of the folder that the manifest does not name, which the repack leaves out.
[[nodiscard]] std::vector<std::string> files_left_out(const std::string& folder, const Manifest& manifest);

}  // namespace kit

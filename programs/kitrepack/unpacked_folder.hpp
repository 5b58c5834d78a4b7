#pragma once

#include "manifest/manifest.hpp"
#include "util/file.hpp"
#include "util/read_file.hpp"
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
};

// Looks at every part's file: it must be a plain file, not a link. Throws a Refusal naming the first that is not, so
// that a folder short of one is refused before any is read.
[[nodiscard]] std::vector<PartFile> look_at_part_files(const std::string& folder, const Manifest& manifest);

// Reads every part file for its checksum, and the `source_size` bytes of `source` for theirs alongside, on the cores
// at once, each through a block buffer; gives the source's, or the failure to read it. Each file's is kept in it,
// or what kept it from being read, for tell_changed_files to report.
[[nodiscard]] std::error_code take_checksums(std::vector<PartFile>& files, const File& source,
                                             std::uint64_t source_size, Checksum& source_checksum);

// Tells each file from the one `manifest` records by its size and checksum. Throws a Refusal naming the first file
// that could not be read.
void tell_changed_files(std::vector<PartFile>& files, const Manifest& manifest);

// The whole of a part file, which must still be as it was looked at: a changed one, to be stored again. Throws a
// Refusal.
[[nodiscard]] FileData read_part_file(const PartFile& file);

// The entries of the folder that the manifest does not name, which the repack leaves out.
[[nodiscard]] std::vector<std::string> files_left_out(const std::string& folder, const Manifest& manifest);

}  // namespace kit

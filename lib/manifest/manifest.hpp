#pragma once

#include "archive/table_layout.hpp"
#include "checksum/checksum.hpp"
#include "container/split.hpp"
#include "stream_form/stream_form.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What a folder made by kitunpack records of its source, in the file `manifest_file_name` inside it: enough for
// kitrepack to tell each edited part and to rebuild the source from the rest of its own bytes.

// A source of any form holds at most this many bytes, and so does each part and each part's file: every form's
// offsets and sizes are 32-bit.
inline constexpr std::uint64_t source_max_size = stream_max_size;
static_assert(source_max_size == container_max_size && source_max_size == archive_max_size);

// The schema this kit writes, and the newest it reads.
inline constexpr std::uint32_t manifest_schema = 1;
inline constexpr std::string_view manifest_file_name = "kit-manifest.json";

// What the source was as a whole.
enum class SourceForm { container, table_archive, signed_stream, size_prefixed_stream };

// What a part holds: a clean stream of one of the two forms, written decoded; or anything else, written as it is.
enum class PartForm { signed_stream, size_prefixed_stream, raw };

// A source's bytes as a whole: what a repack checks before it takes a byte of it.
struct SourceFacts {
    std::uint64_t size = 0;
    Checksum checksum;
    friend bool operator==(const SourceFacts&, const SourceFacts&) = default;
};

struct ManifestPart {
    std::string name;  // as the source stores it, byte for byte; a container's pieces, which have none, kvcut's
    std::string file;  // in the folder: the name, or a substitute for it
    PartForm form = PartForm::raw;
    std::uint32_t offset = 0;  // its stored bytes in the source
    std::uint32_t length = 0;
    Checksum stored_checksum;
    std::uint32_t padding = 0;  // zero bytes after a stream's end, bringing it to a multiple of pad_to
    std::uint32_t pad_to = 1;   // 1, or the sector size for a stream that was padded
    std::uint32_t decoded_size = 0;  // of its file; a raw part's is its length
    Checksum decoded_checksum;
    friend bool operator==(const ManifestPart&, const ManifestPart&) = default;
};

struct Manifest {
    std::string kit;  // the name and version of the kit that wrote it
    std::string source_name;  // as it was named to kitunpack: only ever compared, never opened
    SourceFacts source;
    SourceForm form = SourceForm::container;
    std::vector<ManifestPart> parts;  // in the order of the source, each starting where the one before ends
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// "container", "table-archive", "signed-stream", "size-prefixed-stream": the names kitinfo --json gives them.
[[nodiscard]] std::string_view source_form_name(SourceForm form);
// "signed-stream", "size-prefixed-stream" or "raw".
[[nodiscard]] std::string_view part_form_name(PartForm form);

// The bytes before the first part and after the last, which belong to no part and come from the source.
[[nodiscard]] std::uint64_t head_size(const Manifest& manifest);
[[nodiscard]] std::uint64_t tail_start(const Manifest& manifest);

}  // namespace kit

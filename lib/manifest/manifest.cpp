/*
 * Gives the enum forms their names in the JSON, and finds the bytes around the parts from the
 * first and last part alone, which works because parts lie in source order without gaps.
 */
#include "manifest/manifest.hpp"

namespace kit {

std::string_view source_form_name(SourceForm form) {
    switch (form) {
    case SourceForm::container: return "container";
    case SourceForm::table_archive: return "table-archive";
    case SourceForm::signed_stream: return "signed-stream";
    case SourceForm::size_prefixed_stream: return "size-prefixed-stream";
    }
    return "";
}

std::string_view part_form_name(PartForm form) {
    switch (form) {
    case PartForm::signed_stream: return "signed-stream";
    case PartForm::size_prefixed_stream: return "size-prefixed-stream";
    case PartForm::raw: return "raw";
    }
    return "";
}

std::uint64_t head_size(const Manifest& manifest) {
    return manifest.parts.empty() ? manifest.source.size : manifest.parts.front().offset;
}

std::uint64_t tail_start(const Manifest& manifest) {
    if (manifest.parts.empty()) return manifest.source.size;
    const ManifestPart& last = manifest.parts.back();
    // Widened before adding, since two 32-bit values can sum to more than 32 bits hold.
    return std::uint64_t{last.offset} + last.length;
}

}  // namespace kit

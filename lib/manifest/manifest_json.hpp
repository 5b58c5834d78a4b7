#pragma once

#include "manifest/manifest.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The manifest as the JSON text of its file.
[[nodiscard]] std::string manifest_json(const Manifest& manifest);

// A manifest read from its file's text, or why it is refused.
struct ManifestRead {
    std::optional<Manifest> manifest;
    std::string refusal;  // when there is none: what is wrong, for the line "DIR: TEXT"
};

// Reads a manifest, which is outside input: it must parse, be of a schema this kit reads, and hold every field in
// its type and range, parts that follow one another inside the source, and part files that are plain names of
// the folder, each named once. Nothing is opened: what it names is looked at only once all of it holds.
[[nodiscard]] ManifestRead read_manifest(std::string_view text);

}  // namespace kit

#pragma once

#include "manifest/manifest.hpp"
#include "util/refusal.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace kit {

// The manifest as the JSON text of its file.
[[nodiscard]] std::string manifest_json(const Manifest& manifest);

// Reads a manifest, which is outside input: it must parse, be of a schema this kit reads, and hold every field in
// its type and range, parts that follow one another inside the source, and part files that are plain names of
// `folder`, each named once. Nothing is opened: what it names is looked at only once all of it holds (on Windows
// a name is looked up in `folder`, so that an 8.3 short name of another file is refused). A refusal is about
// `folder`.
[[nodiscard]] std::variant<Manifest, Refusal> read_manifest(std::string_view text, const std::string& folder);

}  // namespace kit

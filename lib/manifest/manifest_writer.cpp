/*
 * Builds the manifest as a JSON tree under the keys that read_manifest asks for, then prints it.
 * The ordered JSON type keeps keys as they were added, so the order of the code is the order of
 * the text. Stored names go out as hex, since they may hold bytes that are not UTF-8, on which
 * dump() throws.
 */
#include "manifest/manifest_json.hpp"

#include "util/hex.hpp"

#include <nlohmann/json.hpp>

namespace kit {
namespace {

using Json = nlohmann::ordered_json;

Json facts_object(const SourceFacts& facts) {
    return {{"size", facts.size}, {"checksum", to_hex(facts.checksum)}};
}

Json part_object(const ManifestPart& part) {
    return {
        {"name_bytes", hex_of_bytes(part.name)},
        {"file", part.file},
        {"form", part_form_name(part.form)},
        {"offset", part.offset},
        {"length", part.length},
        {"stored_checksum", to_hex(part.stored_checksum)},
        {"padding", part.padding},
        {"pad_to", part.pad_to},
        {"decoded_size", part.decoded_size},
        {"decoded_checksum", to_hex(part.decoded_checksum)},
    };
}

}  // namespace

std::string manifest_json(const Manifest& manifest) {
    Json object = {{"schema", manifest_schema}, {"kit", manifest.kit}};
    Json source = facts_object(manifest.source);
    source["name_bytes"] = hex_of_bytes(manifest.source_name);
    object["source"] = source;
    object["form"] = source_form_name(manifest.form);
    // Made an array outright, because a default value would print as null when there are no parts,
    // and the reader refuses that.
    Json parts = Json::array();
    for (const ManifestPart& part : manifest.parts) parts.push_back(part_object(part));
    object["parts"] = parts;
    // The file names are plain UTF-8 names and every other text is ours or hex, so nothing is replaced here.
    return object.dump(2) + "\n";
}

}  // namespace kit

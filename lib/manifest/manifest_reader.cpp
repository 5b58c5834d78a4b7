/*
 * Parses the JSON text into a Manifest, or gives a refusal that carries the first thing found
 * wrong. The small readers each fetch one field by its key, check its type and range, and throw
 * Wrong with the place in words. On top of them, part and manifest check that the values agree
 * with each other. Only read_manifest catches Wrong and turns it into a Refusal about the folder.
 * Keys that no reader asks for are passed over.
 */
#include "manifest/manifest_json.hpp"

#include "manifest/part_file_name.hpp"
#include "util/hex.hpp"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace kit {
namespace {

using Json = nlohmann::json;

// Why the manifest is refused, thrown from wherever a field is found wrong and caught at the top.
struct Wrong {
    std::string text;
};

// The result refers into the parsed tree and is valid only while that tree lives. A key whose
// value is null counts as found, and fails the caller's type check instead.
const Json& field(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) throw Wrong{where + " has no \"" + key + "\""};
    return *found;
}

// `most` itself is allowed. A negative number or one written as 1.0 is refused, because the parser
// does not hold it as unsigned; the type is tested first, so get() only ever sees an unsigned
// value.
std::uint64_t number(const Json& object, const char* key, const std::string& where, std::uint64_t most) {
    const Json& value = field(object, key, where);
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > most) {
        throw Wrong{where + ": \"" + key + "\" is not a whole number from 0 to " + std::to_string(most)};
    }
    return value.get<std::uint64_t>();
}

std::uint32_t number32(const Json& object, const char* key, const std::string& where) {
    return static_cast<std::uint32_t>(number(object, key, where, std::numeric_limits<std::uint32_t>::max()));
}

const std::string& text(const Json& object, const char* key, const std::string& where) {
    const Json& value = field(object, key, where);
    if (!value.is_string()) throw Wrong{where + ": \"" + key + "\" is not a text"};
    return value.get_ref<const std::string&>();
}

Checksum checksum(const Json& object, const char* key, const std::string& where) {
    const std::optional<Checksum> value = checksum_from_hex(text(object, key, where));
    if (!value) throw Wrong{where + ": \"" + key + "\" is not a checksum of 32 hexadecimal digits"};
    return *value;
}

std::string name_bytes(const Json& object, const std::string& where) {
    std::optional<std::string> bytes = bytes_of_hex(text(object, "name_bytes", where));
    if (!bytes) throw Wrong{where + ": \"name_bytes\" is not hexadecimal bytes"};
    return std::move(*bytes);
}

const Json& object_field(const Json& object, const char* key, const std::string& where) {
    const Json& value = field(object, key, where);
    if (!value.is_object()) throw Wrong{where + ": \"" + key + "\" is not an object"};
    return value;
}

SourceFacts facts(const Json& object, const std::string& where) {
    return {number(object, "size", where, std::numeric_limits<std::uint32_t>::max()),
            checksum(object, "checksum", where)};
}

// Compares the text with what `name_of` gives for each listed form, so reading and writing share
// one spelling.
template <typename Form, std::size_t count>
Form form(const Json& object, const std::string& where, const Form (&forms)[count],
          std::string_view (*name_of)(Form)) {
    const std::string& name = text(object, "form", where);
    for (const Form candidate : forms) {
        if (name_of(candidate) == name) return candidate;
    }
    throw Wrong{where + ": \"form\" is no form this kit knows: \"" + name + "\""};
}

// A form left out of these lists would still be written by manifest_json but refused here.
constexpr SourceForm source_forms[] = {SourceForm::container, SourceForm::table_archive, SourceForm::signed_stream,
                                       SourceForm::size_prefixed_stream};
constexpr PartForm part_forms[] = {PartForm::signed_stream, PartForm::size_prefixed_stream, PartForm::raw};

ManifestPart part(const Json& object, const std::string& where, const std::string& folder) {
    if (!object.is_object()) throw Wrong{where + " is not an object"};
    ManifestPart part;
    part.name = name_bytes(object, where);
    part.file = text(object, "file", where);
    // Checked before anything else is read of it: a file of the manifest must be a file of the folder.
    if (!is_part_file_name(part.file, folder)) {
        throw Wrong{where + ": the file \"" + part.file + "\" is not a plain name inside the folder"};
    }
    part.form = form(object, where, part_forms, part_form_name);
    part.offset = number32(object, "offset", where);
    part.length = number32(object, "length", where);
    part.stored_checksum = checksum(object, "stored_checksum", where);
    part.padding = number32(object, "padding", where);
    part.pad_to = number32(object, "pad_to", where);
    part.decoded_size = number32(object, "decoded_size", where);
    part.decoded_checksum = checksum(object, "decoded_checksum", where);
    // Padding is counted within the stored length and is always less than one whole unit: with
    // pad_to 16 it may be 0 to 15, and with pad_to 1 only 0.
    if (part.pad_to == 0 || part.padding >= part.pad_to || part.padding > part.length) {
        throw Wrong{where + ": its padding does not fit \"pad_to\" or its length"};
    }
    if (part.form == PartForm::raw && (part.decoded_size != part.length || part.padding != 0)) {
        throw Wrong{where + ": a raw part's file is its stored bytes, and has no padding"};
    }
    return part;
}

Manifest manifest(const Json& root, const std::string& folder) {
    if (!root.is_object()) throw Wrong{"the manifest is not a JSON object"};
    // The schema is settled before other fields are read, so a newer manifest is refused for its
    // schema and not for some field that changed.
    const std::uint64_t schema = number(root, "schema", "the manifest", std::numeric_limits<std::uint32_t>::max());
    if (schema > manifest_schema) {
        throw Wrong{"the manifest is of schema " + std::to_string(schema) + ", newer than this kit reads (" +
                    std::to_string(manifest_schema) + "); a newer kit repacks it"};
    }
    if (schema == 0) throw Wrong{"the manifest is of schema 0, which no kit writes"};
    Manifest manifest;
    manifest.kit = text(root, "kit", "the manifest");
    const Json& source = object_field(root, "source", "the manifest");
    manifest.source = facts(source, "the source");
    manifest.source_name = name_bytes(source, "the source");
    manifest.form = form(root, "the manifest", source_forms, source_form_name);
    const Json& parts = field(root, "parts", "the manifest");
    if (!parts.is_array()) throw Wrong{"the manifest: \"parts\" is not an array"};
    std::set<std::string> files;
    for (const Json& object : parts) {
        // Parts are counted from 0 in the messages; the part being read is not in the list yet, so
        // the list's size is its index.
        const std::string where = "part " + std::to_string(manifest.parts.size());
        ManifestPart next = part(object, where, folder);
        if (!files.insert(next.file).second) throw Wrong{where + ": the file \"" + next.file + "\" is named twice"};
        // Here tail_start still gives the end of the part before: after one at offset 16 with
        // length 100, the next must start at 116. The first part may start anywhere, as the bytes
        // before it are the head.
        if (!manifest.parts.empty() && next.offset != tail_start(manifest)) {
            throw Wrong{where + ": it does not start where the part before it ends"};
        }
        manifest.parts.push_back(std::move(next));
        // Asked after the push, so that tail_start takes in the new part. The sum is 64-bit, so an
        // offset and length near the 32-bit limit cannot wrap and pass; ending exactly at the
        // source's size is allowed.
        if (tail_start(manifest) > manifest.source.size) throw Wrong{where + ": it ends beyond the source"};
    }
    return manifest;
}

}  // namespace

std::variant<Manifest, Refusal> read_manifest(std::string_view text, const std::string& folder) {
    // The last argument turns exceptions off: broken text gives a discarded value, which must be
    // tested before the tree is used.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return Refusal{folder, "the manifest is not valid JSON"};
    try {
        return manifest(root, folder);
    } catch (const Wrong& wrong) {
        return Refusal{folder, wrong.text};
    }
}

}  // namespace kit

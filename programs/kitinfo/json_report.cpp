/*
 * Turns what is known about one file into a JSON object, returned as text on one line. The three
 * public functions cover a described file, a failure, and a file that is the same as an earlier
 * one; each begins with the file's name and a form list and ends in the same dump. Keys keep their
 * insertion order, so the order of the calls here is the order of the output. File and member
 * names go through put_name, which keeps the text valid and the exact bytes recoverable.
 */
#include "kitinfo/json_report.hpp"

#include "archive/utf8.hpp"
#include "kitinfo/text_report.hpp"

#include <nlohmann/json.hpp>

namespace kit {
namespace {

using Json = nlohmann::ordered_json;

std::string lower_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index outside the
        // digits; unsigned, it gives 14 and 9, so "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// The name under `key`, and when it is not valid UTF-8 its exact bytes under `key`_bytes.
void put_name(Json& object, const std::string& key, std::string_view name) {
    object[key] = replace_invalid_utf8(name);
    if (!is_valid_utf8(name)) object[key + "_bytes"] = lower_hex(name);
}

// Adds its keys directly to the caller's object, beside the name and form, not in a nested one.
void put_stream(Json& object, const StreamTest& test) {
    object["clean"] = test.verdict == Verdict::clean;
    object["test"] = verdict_name(test.verdict);
    // Without a whole header, original_size is null and compressed_size and padding are absent.
    if (!test.header_whole) {
        object["original_size"] = nullptr;
        return;
    }
    object["original_size"] = test.original_size;
    object["compressed_size"] = test.compressed_size;
    object["padding"] = test.padding;
}

// The forms do not exclude each other: several can be listed, in this fixed order, and the list is
// empty when none applies.
Json forms(const Description& description) {
    Json list = Json::array();
    if (description.signed_stream) list.push_back("signed-stream");
    if (description.size_prefixed) list.push_back("size-prefixed-stream");
    if (description.container) list.push_back("container");
    if (description.archive) list.push_back("table-archive");
    return list;
}

// Pieces and members are only counted here, so a member that is itself an archive shows its
// member_count but not its members.
void put_description(Json& object, const Description& description) {
    object["form"] = forms(description);
    if (description.signed_stream) put_stream(object, *description.signed_stream);
    if (description.size_prefixed) put_stream(object, *description.size_prefixed);
    if (const auto& container = description.container) {
        object["prefix"] = container->prefix;
        object["piece_count"] = container->piece_count;
    }
    if (description.archive) object["member_count"] = description.archive->members.size();
}

Json piece_object(const PieceReport& piece) {
    Json object = {{"name", piece.name}, {"offset", piece.piece.start}, {"size", piece.piece.length}};
    object["form"] = Json::array({"signed-stream"});
    put_stream(object, piece.test);
    return object;
}

Json member_object(const MemberReport& member) {
    Json object = Json::object();
    put_name(object, "name", member.name);
    object["offset"] = member.start;
    object["size"] = member.size;
    put_description(object, member.description);
    return object;
}

std::string dumped(const Json& object) {
    // Names are made valid above; whatever else might not be is replaced rather than thrown at.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Puts one U+FFFD in place of each byte that stops the valid prefix: "a", 0xFF, 0xFE, "b" becomes
// "a", two replacements, "b".
std::string replace_invalid_utf8(std::string_view text) {
    std::string valid;
    while (!text.empty()) {
        const std::size_t prefix = valid_utf8_prefix(text);
        valid += text.substr(0, prefix);
        // Leaves before the removal below, which would otherwise reach one byte past the end.
        if (prefix == text.size()) break;
        valid += "\xEF\xBF\xBD";
        text.remove_prefix(prefix + 1);
    }
    return valid;
}

std::string json_report(std::string_view file, const Description& description) {
    Json object = Json::object();
    put_name(object, "file", file);
    put_description(object, description);
    if (const auto& container = description.container) {
        Json pieces = Json::array();
        for (const PieceReport& piece : container->pieces) pieces.push_back(piece_object(piece));
        object["pieces"] = pieces;
    }
    if (const auto& archive = description.archive) {
        Json members = Json::array();
        for (const MemberReport& member : archive->members) members.push_back(member_object(member));
        object["members"] = members;
        Json stops = Json::array();
        // The file's own name is looked at first, so at most one stop is listed; an archive
        // without one gets an empty array.
        if (!is_valid_utf8(file)) {
            stops.push_back({{"text", invalid_utf8_text}});
        } else if (archive->invalid_name) {
            stops.push_back({{"text", invalid_utf8_text}, {"member", *archive->invalid_name}});
        }
        object["mlcut_stops"] = stops;
    }
    const StreamCount count = count_streams(description);
    object["streams_tested"] = count.tested;
    object["streams_not_clean"] = count.not_clean;
    return dumped(object);
}

std::string json_error(std::string_view file, std::string_view error) {
    Json object = Json::object();
    put_name(object, "file", file);
    object["form"] = Json::array();
    object["error"] = error;
    return dumped(object);
}

std::string json_same_file(std::string_view file, std::string_view earlier) {
    Json object = Json::object();
    put_name(object, "file", file);
    object["form"] = Json::array();
    // An earlier name that is not valid UTF-8 also brings a same_as_bytes key.
    put_name(object, "same_as", earlier);
    return dumped(object);
}

}  // namespace kit

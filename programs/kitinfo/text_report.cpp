/*
 * Turns a Description into the lines a person reads. text_report goes through the forms a file was
 * found to have, since one file may have several, and gives each a line, followed by its pieces or
 * members and at last a summary. The small functions above it make the wording without name or
 * line break, which lets forms_text join the same phrases into the single line of an archive
 * member.
 */
#include "kitinfo/text_report.hpp"

#include "archive/utf8.hpp"

#include <cstdio>

namespace kit {
namespace {

// Only exactly 1 takes the singular: 0 gives "0 bytes", 1 "1 byte".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Pads to four digits but cuts nothing: 26 gives "0x001a", 70000 "0x11170". The longest 32-bit
// value takes ten characters and the ending null, which fits the array.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

std::string stream_text(std::string_view form, const StreamTest& test) {
    std::string text(form);
    // A header cut short has no sizes to show, so the line ends here with its verdict.
    if (!test.header_whole) return text + ", shorter than its header: broken";
    text += ", original size " + std::to_string(test.original_size) + ", compressed size " +
            std::to_string(test.compressed_size) + ": " + verdict_name(test.verdict);
    if (test.padding > 0) text += ", " + counted(test.padding, "byte", "bytes") + " of padding";
    return text;
}

std::string container_text(const ContainerReport& container) {
    return "container of " + counted(container.piece_count, "piece", "pieces") + ", " +
           counted(container.prefix, "byte", "bytes") + " before the first signature";
}

std::string archive_text(const ArchiveReport& archive) {
    return "table archive of " + counted(archive.members.size(), "member", "members");
}

// A member's forms on its one line.
std::string forms_text(const Description& description) {
    // A member that is itself a container or an archive gets only its counts here; its own pieces
    // or members are not listed.
    if (description.unknown()) return "unknown";
    std::string text;
    // Puts "; " between forms and none before the first, so a member with two reads "signed
    // stream, ...; container of ...".
    auto add = [&text](const std::string& form) { text += (text.empty() ? "" : "; ") + form; };
    if (description.signed_stream) add(stream_text("signed stream", *description.signed_stream));
    if (description.size_prefixed) add(stream_text("size-prefixed stream", *description.size_prefixed));
    if (description.container) add(container_text(*description.container));
    if (description.archive) add(archive_text(*description.archive));
    return text;
}

std::string summary_text(const Description& description) {
    const StreamCount count = count_streams(description);
    // Without this case, a file with nothing to test would read "0 streams tested, all clean".
    if (count.tested == 0) return "no stream";
    return counted(count.tested, "stream", "streams") + " tested, " +
           (count.not_clean == 0 ? std::string("all clean") : std::to_string(count.not_clean) + " not clean");
}

}  // namespace

std::string text_report(std::string_view file, const Description& description) {
    const std::string prefix = shown_name(file) + ": ";
    std::string lines;
    // Each line carries the file's name, so a line picked out of the report of many files still
    // tells which one it is about.
    auto line = [&](const std::string& text) { lines += prefix + text + "\n"; };
    if (description.unknown()) line("unknown");
    if (description.signed_stream) line(stream_text("signed stream", *description.signed_stream));
    if (description.size_prefixed) line(stream_text("size-prefixed stream", *description.size_prefixed));
    if (const auto& container = description.container) {
        line(container_text(*container));
        for (const PieceReport& piece : container->pieces) {
            line("piece " + piece.name + ", offset " + hex(piece.piece.start) + ", " +
                 counted(piece.piece.length, "byte", "bytes") + ": " + stream_text("signed stream", piece.test));
        }
    }
    if (const auto& archive = description.archive) {
        line(archive_text(*archive));
        for (const MemberReport& member : archive->members) {
            line("member " + shown_name(member.name) + ", offset " + hex(member.start) + ", " +
                 counted(member.size, "byte", "bytes") + ": " + forms_text(member.description));
        }
        // The name of the file is looked at before those of its members, and at most one of the
        // two lines appears.
        if (!is_valid_utf8(file)) {
            line("mlcut would stop: " + std::string(invalid_utf8_text));
        } else if (archive->invalid_name) {
            // invalid_name is an index into members, not a name.
            line("mlcut would stop at member " + shown_name(archive->members[*archive->invalid_name].name) + ": " +
                 std::string(invalid_utf8_text));
        }
    }
    line(summary_text(description));
    return lines;
}

}  // namespace kit

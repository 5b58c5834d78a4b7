#include "manifest/source_parts.hpp"

#include "archive/table_layout.hpp"

namespace kit {
namespace {

// A part that holds a clean stream is written decoded; any other part, a member that is itself a container or an
// archive included (one level deep), as its bytes.
SourcePart member_part(const MemberReport& member) {
    SourcePart part{std::string(member.name), PartForm::raw, member.start, member.size, {}};
    const Description& inner = member.description;
    if (inner.signed_stream && inner.signed_stream->verdict == Verdict::clean) {
        part.form = PartForm::signed_stream;
        part.test = *inner.signed_stream;
    } else if (inner.size_prefixed) {
        part.form = PartForm::size_prefixed_stream;
        part.test = *inner.size_prefixed;
    }
    return part;
}

std::variant<SourceParts, Refusal> archive_parts(const std::string& name, const ArchiveReport& archive) {
    // Each member ends where the next begins, so they lie one after another; only one inside the table could not
    // be put back, since mljoin's rebuild keeps the table whole and the members after it.
    const std::size_t table_end = (archive.members.size() + 1) * table_entry_size;
    if (archive.members.front().start < table_end) {
        return Refusal{name, "is a table archive whose first member starts inside its table, which mljoin cannot "
                             "rebuild; nothing was unpacked"};
    }
    SourceParts parts{SourceForm::table_archive, {}};
    for (const MemberReport& member : archive.members) parts.parts.push_back(member_part(member));
    return parts;
}

SourceParts container_parts(const ContainerReport& container) {
    SourceParts parts{SourceForm::container, {}};
    for (const PieceReport& piece : container.pieces) {
        const bool clean = piece.test.verdict == Verdict::clean;
        parts.parts.push_back({piece.name, clean ? PartForm::signed_stream : PartForm::raw, piece.piece.start,
                               piece.piece.length, piece.test});
    }
    return parts;
}

std::variant<SourceParts, Refusal> stream_file(const std::string& name, SourceForm form, PartForm part_form,
                                               const StreamTest& test, std::span<const std::uint8_t> bytes,
                                               std::string_view stream_name) {
    if (test.verdict != Verdict::clean) {
        return Refusal{name, "is a stream that is not clean (" + std::string(verdict_name(test.verdict)) +
                                 "), so it cannot be decoded exactly; nothing was unpacked"};
    }
    SourceParts parts{form, {}};
    parts.parts.push_back({std::string(stream_name), part_form, 0, static_cast<std::uint32_t>(bytes.size()), test});
    return parts;
}

}  // namespace

std::variant<SourceParts, Refusal> source_parts(const std::string& name, const Description& description,
                                                std::span<const std::uint8_t> bytes, std::string_view stream_name) {
    if (description.archive) return archive_parts(name, *description.archive);
    // A file that is one piece from its first byte to its last is that piece's stream itself.
    if (description.signed_stream) {
        return stream_file(name, SourceForm::signed_stream, PartForm::signed_stream, *description.signed_stream,
                           bytes, stream_name);
    }
    if (description.container) return container_parts(*description.container);
    if (description.size_prefixed) {
        return stream_file(name, SourceForm::size_prefixed_stream, PartForm::size_prefixed_stream,
                           *description.size_prefixed, bytes, stream_name);
    }
    return Refusal{name, "is no container, table archive or stream that the kit knows (see kitinfo); nothing was "
                         "unpacked"};
}

}  // namespace kit

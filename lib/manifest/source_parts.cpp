#include "manifest/source_parts.hpp"

#include "archive/member_name.hpp"
#include "archive/table_layout.hpp"
#include "archive/table_walk.hpp"
#include "archive/utf8.hpp"
#include "container/listing.hpp"
#include "container/split.hpp"

#include <algorithm>

namespace kit {
namespace {

std::variant<SourceParts, Refusal> archive_layout(const std::string& name, const ArchiveReport& archive) {
    // Each member ends where the next begins, so they lie one after another; only one inside the table could not
    // be put back, since mljoin's rebuild keeps the table whole and the members after it.
    const std::size_t table_end = (archive.members.size() + 1) * table_entry_size;
    if (archive.members.front().start < table_end) {
        return Refusal{name, "is a table archive whose first member starts inside its table, which mljoin cannot "
                             "rebuild; nothing was unpacked"};
    }
    SourceParts parts{SourceForm::table_archive, {}};
    for (const MemberReport& member : archive.members) {
        parts.parts.push_back({std::string(member.name), PartForm::raw, member.start, member.size, {}, false});
    }
    return parts;
}

// The pieces as kvcut cuts them.
SourceParts container_layout(std::span<const std::uint8_t> bytes) {
    SourceParts parts{SourceForm::container, {}};
    for (std::optional<Piece> piece = find_piece(bytes, 0); piece; piece = find_piece(bytes, piece->end())) {
        const auto index = static_cast<unsigned>(parts.parts.size());
        parts.parts.push_back({piece_name(index), PartForm::raw, piece->start, piece->length, {}, false});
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
    parts.parts.push_back(
        {std::string(stream_name), part_form, 0, static_cast<std::uint32_t>(bytes.size()), test, true});
    return parts;
}

}  // namespace

std::variant<SourceParts, Refusal> source_layout(const std::string& name, std::span<const std::uint8_t> bytes,
                                                 std::string_view stream_name) {
    // One level deep, and without the streams of the pieces and members tested: identify_part tests each.
    const Description description = describe(bytes, Depth::member);
    if (description.archive) return archive_layout(name, *description.archive);
    // A file that is one piece from its first byte to its last is that piece's stream itself.
    if (description.signed_stream) {
        return stream_file(name, SourceForm::signed_stream, PartForm::signed_stream, *description.signed_stream,
                           bytes, stream_name);
    }
    if (description.container) return container_layout(bytes);
    if (description.size_prefixed) {
        return stream_file(name, SourceForm::size_prefixed_stream, PartForm::size_prefixed_stream,
                           *description.size_prefixed, bytes, stream_name);
    }
    return Refusal{name, "is no container, table archive or stream that the kit knows (see kitinfo); nothing was "
                         "unpacked"};
}

void identify_part(SourceForm form, std::span<const std::uint8_t> source, SourcePart& part) {
    if (part.identified) return;
    part.identified = true;
    const auto bytes = source.subspan(part.offset, part.length);
    // A piece is a signed stream or nothing the kit decodes; a member is what it is itself, one level down, and
    // only a clean stream is written decoded.
    if (form == SourceForm::container) {
        part.test = test_stream(bytes, signed_form);
        if (part.test.verdict == Verdict::clean) part.form = PartForm::signed_stream;
        return;
    }
    const Description inner = describe(bytes, Depth::member);
    if (inner.signed_stream && inner.signed_stream->verdict == Verdict::clean) {
        part.form = PartForm::signed_stream;
        part.test = *inner.signed_stream;
    } else if (inner.size_prefixed) {
        part.form = PartForm::size_prefixed_stream;
        part.test = *inner.size_prefixed;
    }
}

TableLook look_for_table(std::span<const std::uint8_t> first) {
    // describe()'s rule, a member at a time: a name mlcut would write (or one that is not UTF-8, at which it stops),
    // and bytes inside the file, which only its whole size tells.
    TableLook look{TableLook::Verdict::never, 0};
    TableWalk walk(first);
    for (;;) {
        const TableStep step = walk.next();
        if (std::holds_alternative<BoundsCheck>(step)) return {TableLook::Verdict::more_bytes, 0};
        const auto* member = std::get_if<TableMember>(&step);
        if (member == nullptr) return look;
        if (member->start > member->end) return {TableLook::Verdict::never, 0};
        if (is_valid_utf8(member->name) && !names_plain_file(member->name)) return {TableLook::Verdict::never, 0};
        look.verdict = TableLook::Verdict::at_least;
        look.least_size = std::max({look.least_size, std::uint64_t{member->end}, std::uint64_t{member->start} + 1});
    }
}

}  // namespace kit

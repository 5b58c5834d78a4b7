#include "identify/description.hpp"

#include "archive/member_name.hpp"
#include "archive/table_walk.hpp"
#include "archive/utf8.hpp"
#include "container/listing.hpp"

#include <variant>

namespace kit {
namespace {

std::optional<ContainerReport> container_of(std::span<const std::uint8_t> bytes, Depth depth) {
    std::optional<Piece> piece = find_piece(bytes, 0);
    if (!piece) return std::nullopt;
    ContainerReport container;
    container.prefix = piece->start;
    for (; piece; piece = find_piece(bytes, piece->end())) {
        const auto index = static_cast<unsigned>(container.piece_count++);
        if (depth == Depth::member) continue;
        const auto piece_bytes = bytes.subspan(piece->start, piece->length);
        container.pieces.push_back({*piece, piece_name(index), test_stream(piece_bytes, signed_form)});
    }
    return container;
}

std::optional<ArchiveReport> archive_of(std::span<const std::uint8_t> bytes, Depth depth) {
    ArchiveReport archive;
    TableWalk walk(bytes);
    for (;;) {
        const TableStep step = walk.next();
        if (std::holds_alternative<BoundsCheck>(step)) return std::nullopt;
        const auto* member = std::get_if<TableMember>(&step);
        if (member == nullptr) break;
        // A name that is not UTF-8 is a check mlcut fails in mid-archive, reported as such; any other name it
        // would not write makes the file no archive of its.
        const bool valid_utf8 = is_valid_utf8(member->name);
        if (!member->data || (valid_utf8 && !names_plain_file(member->name))) return std::nullopt;
        if (!archive.invalid_name && !valid_utf8) archive.invalid_name = archive.members.size();
        MemberReport report{member->name, member->start, member->size(), {}};
        if (depth == Depth::file) report.description = describe(*member->data, Depth::member);
        archive.members.push_back(report);
    }
    if (archive.members.empty()) return std::nullopt;
    return archive;
}

void count_test(const std::optional<StreamTest>& test, StreamCount& count) {
    if (!test) return;
    ++count.tested;
    if (test->verdict != Verdict::clean) ++count.not_clean;
}

}  // namespace

Description describe(std::span<const std::uint8_t> bytes, Depth depth) {
    Description description;
    description.archive = archive_of(bytes, depth);
    // The signatures of an archive's signed members would make pieces of it that run over the next members.
    if (!description.archive) description.container = container_of(bytes, depth);
    const auto first = find_piece(bytes, 0);
    const bool signed_start = first && first->start == 0;
    if (signed_start && first->length == bytes.size()) {
        description.signed_stream = test_stream(bytes, signed_form);
    }
    // A file that begins with the signature or holds a member table is not decoded once more as a stream of
    // the other wrapping: read as an original size, its first bytes may well ask for the whole file.
    if (!signed_start && !description.archive) description.size_prefixed = clean_stream(bytes, size_prefixed_form);
    return description;
}

StreamCount count_streams(const Description& description) {
    StreamCount count;
    count_test(description.signed_stream, count);
    count_test(description.size_prefixed, count);
    // A file that is one signed stream is its container's only piece: that stream is counted once.
    if (description.container && !description.signed_stream) {
        for (const PieceReport& piece : description.container->pieces) count_test(piece.test, count);
    }
    if (description.archive) {
        for (const MemberReport& member : description.archive->members) {
            const StreamCount inner = count_streams(member.description);
            count.tested += inner.tested;
            count.not_clean += inner.not_clean;
        }
    }
    return count;
}

}  // namespace kit

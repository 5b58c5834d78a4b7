#pragma once

#include "stream_form/stream_test.hpp"
#include "container/split.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A piece as kvcut would cut it, tested as a signed stream.
struct PieceReport {
    Piece piece;
    std::string name;
    StreamTest test;
};

// What kvcut would cut: at least one signature.
struct ContainerReport {
    std::uint32_t prefix = 0;  // the bytes before the first signature, which kvcut leaves out
    std::size_t piece_count = 0;
    std::vector<PieceReport> pieces;  // listed for a file; a member's are only counted
};

struct MemberReport;

// What mlcut would cut: a terminator, at least one member, and every member inside the file with a name that
// mlcut would write as a file of the current directory.
struct ArchiveReport {
    std::vector<MemberReport> members;
    // A member whose name is not valid UTF-8, at which mlcut would stop the archive: its index in `members`.
    std::optional<std::size_t> invalid_name;
};

// Every form that a run of bytes has; none at all when it is unknown.
struct Description {
    std::optional<StreamTest> signed_stream;  // exactly one signature, at offset 0
    std::optional<StreamTest> size_prefixed;  // only when it tests clean
    std::optional<ContainerReport> container;
    std::optional<ArchiveReport> archive;

    [[nodiscard]] bool unknown() const { return !signed_stream && !size_prefixed && !container && !archive; }
};

struct MemberReport {
    std::string_view name;  // pointing into the archive
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    Description description;  // one level down: a member's pieces and members are not described
};

// How deep a description goes: a file's members are described, their own members and pieces are not.
enum class Depth { file, member };

// The forms of `bytes`, at most 2^32 - 1 of them; the description points into them.
[[nodiscard]] Description describe(std::span<const std::uint8_t> bytes, Depth depth = Depth::file);

// The tested streams of a description, members' and pieces' included, and those of them that are not clean.
struct StreamCount {
    std::size_t tested = 0;
    std::size_t not_clean = 0;
};
[[nodiscard]] StreamCount count_streams(const Description& description);

}  // namespace kit

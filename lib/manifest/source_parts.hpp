#pragma once

#include "identify/description.hpp"
#include "manifest/manifest.hpp"
#include "util/refusal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {

// One part of a source as its description shows it.
struct SourcePart {
    std::string name;  // as stored (a container's pieces: kvcut's name)
    PartForm form = PartForm::raw;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    StreamTest test;  // of a stream part: its sizes and padding
    bool identified = false;  // its form is known: a stream file's one part, or once identify_part has tested it
};

// A source taken apart: its form and its parts, one after another; the bytes before and after them are its own.
struct SourceParts {
    SourceForm form = SourceForm::container;
    std::vector<SourcePart> parts;
};

// Where the parts of the source `bytes`, named `name` on the report, lie as kitinfo describes it (a table archive,
// then a signed stream that is the whole file, then a container, then a size-prefixed stream), or why it cannot
// be taken apart and put back. A stream file's one part, named `stream_name`, is identified; a piece or member is
// not until identify_part tests it (or it is decoded and judged as it is written), so that no part is tested
// twice and a repack's check tests only the parts that changed.
[[nodiscard]] std::variant<SourceParts, Refusal> source_layout(const std::string& name,
                                                               std::span<const std::uint8_t> bytes,
                                                               std::string_view stream_name);

// Tests the stream of a piece or member of a source of the form `form`, whose bytes are `source`: a clean stream is
// written decoded, anything else as its bytes.
void identify_part(SourceForm form, std::span<const std::uint8_t> source, SourcePart& part);

// What the first bytes of a file tell of whether describe() takes it for a table archive, for a file whose bytes come
// a block at a time: never, only when the whole file holds at least `least_size` bytes (its members must lie
// inside), or not yet (more of its first bytes are needed; a whole file that still needs more is none).
struct TableLook {
    enum class Verdict { never, at_least, more_bytes };
    Verdict verdict = Verdict::never;
    std::uint64_t least_size = 0;
};
[[nodiscard]] TableLook look_for_table(std::span<const std::uint8_t> first);

}  // namespace kit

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
};

// A source taken apart: its form and its parts, one after another; the bytes before and after them are its own.
struct SourceParts {
    SourceForm form = SourceForm::container;
    std::vector<SourcePart> parts;
};

// What kitunpack makes of the source `name`: its parts, or why it cannot be taken apart and put back.
// `description` is describe(bytes); `stream_name` names a stream file's one part.
[[nodiscard]] std::variant<SourceParts, Refusal> source_parts(const std::string& name, const Description& description,
                                                              std::span<const std::uint8_t> bytes,
                                                              std::string_view stream_name);

}  // namespace kit

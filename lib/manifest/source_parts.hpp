#pragma once

#include "manifest/manifest.hpp"
#include "kitinfo/description.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// What kitunpack makes of a source: its parts, or why it cannot be taken apart and put back (the text of the line
// "FILE: TEXT"). `description` is describe(bytes); `file_name` names a stream file's one part.
struct SourcePartsRead {
    std::optional<SourceParts> parts;
    std::string refusal;
};
[[nodiscard]] SourcePartsRead source_parts(const Description& description, std::span<const std::uint8_t> bytes,
                                           std::string_view file_name);

}  // namespace kit

#pragma once

#include "archive/table_rebuild.hpp"
#include "util/refusal.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace kit {

// The head given does not hold the whole table: a longer one is needed.
struct ShortHead {};

// The template, or why the archive cannot serve as one.
using TemplateRead = std::variant<ArchiveTemplate, Refusal, ShortHead>;

// Reads the template of the archive `archive`, of `archive_size` bytes, at most 2^32 - 1, from its first bytes
// (`head`), reading nothing outside them; the whole archive gives no ShortHead. The names point into the head. A
// file that cannot serve and does not read as a table archive at all (it begins with "Lzs1", or its table names a
// member mlcut would not write) is refused as one that is not a table archive.
[[nodiscard]] TemplateRead read_template(const std::string& archive, std::span<const std::uint8_t> head,
                                         std::uint64_t archive_size);

}  // namespace kit

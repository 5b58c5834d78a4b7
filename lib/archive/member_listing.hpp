#pragma once

#include "archive/table_walk.hpp"

#include <string>

namespace kit {

// The first listing line of a member, as mlcut prints it while cutting and mljoin after joining: where its
// start offset is stored, its start and end offsets, and its size.
[[nodiscard]] std::string offsets_line(const TableMember& member);

}  // namespace kit

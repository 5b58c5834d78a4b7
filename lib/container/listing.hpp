#pragma once

#include "container/split.hpp"

#include <string>
#include <string_view>

namespace kit {

// The listing of a container's pieces, as kvcut prints it while cutting and kvjoin after joining.
inline constexpr std::string_view listing_header = "Size  Offset Name\n";
inline constexpr std::string_view listing_rule = "-------------------------\n";

// The file of piece `index`: BGM00.ZMD to BGM99.ZMD, then BGM100.ZMD and on.
[[nodiscard]] std::string piece_name(unsigned index);

// The listing line of a piece: its length, its start and its file name.
[[nodiscard]] std::string piece_line(const Piece& piece, const std::string& name);

}  // namespace kit

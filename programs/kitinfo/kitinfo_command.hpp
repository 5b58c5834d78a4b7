#pragma once

#include "util/program_entry.hpp"

namespace kit {

// Exit statuses: every stream clean; a stream truncated, broken or surplus; a file that cannot be read, or a
// usage error; a report that could not be written, which says nothing of the files. The highest one that
// happened wins.
inline constexpr int all_clean_status = 0;
inline constexpr int not_clean_status = 1;
inline constexpr int unreadable_status = 2;
inline constexpr int report_lost_status = 3;

// Describes every file named on the command line and writes nothing but standard output.
extern const Command kitinfo_command;

}  // namespace kit

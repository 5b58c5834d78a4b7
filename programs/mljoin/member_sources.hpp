#pragma once

#include "util/file.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Why an archive is not rebuilt: the text of its line.
struct ArchiveRefusal {
    std::string text;
};

// The refusal of an archive for one of its members, its name shown readable whatever its bytes.
[[nodiscard]] ArchiveRefusal member_refusal(std::string_view name, std::string_view text);

// One member to take in: its name in the table and the file its bytes come from.
struct Source {
    std::string_view name;
    std::string path;
    FileStatus status;
};

// What went wrong with a member's file, naming the file where it is not the member's name.
[[nodiscard]] std::string file_text(const Source& source, std::string_view text);

// Looks at every member's file before anything is read: a member mlcut would not write back, a file that is
// not plain, an archive of this run, or a file two members name, refuses the archive.
void check_sources(std::vector<Source>& sources, std::span<const FileIdentity> archives);

}  // namespace kit

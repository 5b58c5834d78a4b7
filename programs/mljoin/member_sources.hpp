#pragma once

#include "util/file.hpp"
#include "util/refusal.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The refusal of `archive` for one of its members, the member's name shown readable whatever its bytes.
[[nodiscard]] Refusal member_refusal(const std::string& archive, std::string_view name, std::string_view text);

// One member to take in: its name in the table and the file its bytes come from.
struct Source {
    std::string_view name;
    std::string path;
    FileStatus status;
};

// What went wrong with a member's file, naming the file where it is not the member's name.
[[nodiscard]] std::string file_text(const Source& source, std::string_view text);

// Looks at every member's file before anything is read: a member mlcut would not write back, a file that is
// not plain, an archive of this run, or a file two members name, refuses `archive`.
void check_sources(const std::string& archive, std::vector<Source>& sources, std::span<const FileIdentity> archives);

}  // namespace kit

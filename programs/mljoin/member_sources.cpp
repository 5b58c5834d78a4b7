#include "mljoin/member_sources.hpp"

#include "archive/member_name.hpp"
#include "archive/utf8.hpp"
#include "join/part_file.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace kit {
namespace {

// A name as the file system here tells names apart: on Windows regardless of case.
std::string file_system_name(std::string_view name) {
    std::string key(name);
#ifdef _WIN32
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
#endif
    return key;
}

}  // namespace

Refusal member_refusal(const std::string& archive, std::string_view name, std::string_view text) {
    // A name that is not UTF-8 is shown with its bytes escaped, so that the report stays one readable line.
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t valid = valid_utf8_prefix(name.substr(at));
        shown += name.substr(at, valid);
        at += valid;
        if (at < name.size()) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(name[at++]));
            shown += escaped;
        }
    }
    return {archive, "member " + shown + ": " + std::string(text)};
}


std::string file_text(const Source& source, std::string_view text) {
    return source.path == source.name ? std::string(text) : source.path + ": " + std::string(text);
}

void check_sources(const std::string& archive, std::vector<Source>& sources, std::span<const FileIdentity> archives) {
    // The first member of each name and of each file, so that an archive of thousands is looked at in one pass.
    std::map<std::string, std::size_t> by_name;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> by_file;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Source& source = sources[i];
        if (!names_plain_file(source.name)) {
            throw member_refusal(archive, source.name, "not a name mlcut writes as a file here");
        }
        if (auto error = path_status(source.path, source.status)) {
            throw member_refusal(archive, source.name, file_text(source, cannot_read(error)));
        }
        if (!source.status.regular) {
            throw member_refusal(archive, source.name, file_text(source, "not a plain file"));
        }
        if (std::find(archives.begin(), archives.end(), source.status.identity) != archives.end()) {
            throw member_refusal(archive, source.name, file_text(source, "is an archive of this run"));
        }
        const FileIdentity& file = source.status.identity;
        const std::size_t named = by_name.try_emplace(file_system_name(source.name), i).first->second;
        const std::size_t filed = by_file.try_emplace({file.device, file.inode}, i).first->second;
        if (const std::size_t earlier = std::min(named, filed); earlier != i) {
            throw member_refusal(archive, source.name,
                                 "names the same file as member " + std::string(sources[earlier].name));
        }
    }
}

}  // namespace kit

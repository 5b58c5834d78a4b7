#include "mlcut/mlcut_command.hpp"

#include "archive/member_listing.hpp"
#include "archive/member_name.hpp"
#include "archive/table_layout.hpp"
#include "archive/table_walk.hpp"
#include "archive/utf8.hpp"
#include "util/console.hpp"
#include "util/input_files.hpp"
#include "util/read_file.hpp"
#include "util/whole_file_io.hpp"

#include <string_view>
#include <vector>

namespace kit {
namespace {

Failure invalid_utf8_failure() { return Failure("4invalid UTF-8 sequence"); }

Failure bounds_failure(BoundsCheck check) {
    return Failure("ArrayBoundsError mlcut(" + std::to_string(static_cast<int>(check)) + ")");
}

void list_member(const TableMember& member) {
    print(offsets_line(member));
    // An invalid name ends the archive in mid-line, after its valid bytes, so that the report continues the line.
    const std::size_t valid = valid_utf8_prefix(member.name);
    print("name : ");
    print(member.name.substr(0, valid));
    if (valid != member.name.size()) throw invalid_utf8_failure();
    print("\n\n");
}

void write_member(const TableMember& member, const InputFiles& archives) {
    const std::string name(member.name);
    // Checked before anything is created: an archive read later, or this one, would be emptied by its own member.
    if (!names_plain_file(name) || archives.contains(name)) throw cannot_create_failure(name);
    if (!member.data) {
        // The file is created before the bounds are checked, so such a member leaves it empty.
        write_output_or_throw(name, {});
        throw bounds_failure(BoundsCheck::member_data);
    }
    write_output_or_throw(name, *member.data);
}

void extract_archive(const std::string& name, const InputFiles& archives) {
    if (!is_valid_utf8(name)) throw invalid_utf8_failure();
    const FileData archive = read_input_or_throw(name, archive_max_size);
    TableWalk walk(archive.span());
    for (;;) {
        TableStep step = walk.next();
        if (const auto* check = std::get_if<BoundsCheck>(&step)) throw bounds_failure(*check);
        const auto* member = std::get_if<TableMember>(&step);
        if (member == nullptr) return;
        list_member(*member);
        write_member(*member, archives);
    }
}

int run_mlcut(const Arguments& arguments) {
    const std::vector<std::string>& names = arguments.names;
    // A name that is not UTF-8 is never looked up, so the file it names is not read either.
    InputFiles archives;
    for (const std::string& name : names) {
        if (is_valid_utf8(name)) archives.add(name);
    }
    for (const std::string& name : names) {
        try {
            extract_archive(name, archives);
        } catch (const Failure& failure) {
            report_caught(failure);
        }
    }
    return mlcut_done;
}

}  // namespace

// An option taken for an archive would extract the archive after it over members already edited: it takes none.
const Command mlcut_command{
    .syntax = {.expands_wildcards = true},
    .run = run_mlcut,
    .usage_status = mlcut_usage,
};

}  // namespace kit

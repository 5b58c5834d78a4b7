#include "mljoin/mljoin_command.hpp"

#include "archive/member_name.hpp"
#include "archive/utf8.hpp"
#include "join/joined_result.hpp"
#include "join/part_file.hpp"
#include "mljoin/archive_template.hpp"
#include "util/arguments.hpp"
#include "util/named_files.hpp"
#include "util/program_options.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kit {
namespace {

constexpr std::string_view usage_lines =
    "usage: mljoin [--pad N] ARCHIVE...\n"
    "       mljoin --new ARCHIVE [--pad N] FILE...";
constexpr std::string_view help =
    "usage: mljoin [--pad N] ARCHIVE...\n"
    "       mljoin --new ARCHIVE [--pad N] FILE...\n"
    "  mljoin ARCHIVE...             rebuild each table archive from its members' files here, the inverse of mlcut\n"
    "  mljoin --new ARCHIVE FILE...  make the new archive ARCHIVE of the files given\n"
    "  mljoin --pad N ...            follow every member with zero bytes up to a multiple of N\n"
    "  mljoin --help                 show this text\n"
    "  mljoin --version              show the kit's name and version\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page mljoin(1) and in the kit's README.md.\n";

constexpr std::size_t name_size = 12;

struct Options {
    std::uint32_t pad = 1;
    std::optional<std::string> new_archive;
    std::vector<std::string> names;  // the archives, or with --new the files
};

constexpr OptionRule option_rules[] = {{"--pad", true}, {"--new", true}};

std::optional<Options> parse_options(std::span<const std::string> args) {
    auto arguments = split_arguments(args, option_rules);
    if (!arguments || arguments->names.empty()) return std::nullopt;
    Options options;
    bool padded = false;
    for (const GivenOption& option : arguments->options) {
        if (option.name == "--pad") {
            const auto pad = parse_positive(option.value);
            if (!pad || padded) return std::nullopt;
            options.pad = *pad;
            padded = true;
        } else if (option.name == "--new") {
            // First, so that a new archive is never made by an option typed among the archives to rebuild.
            if (option.at != 1) return std::nullopt;
            options.new_archive = option.value;
        }
    }
    options.names = expand_wildcards(std::move(arguments->names));
    return options;
}

struct Refusal {
    std::string text;
};

Refusal member_refusal(std::string_view name, std::string_view text) {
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
    return {"member " + shown + ": " + std::string(text)};
}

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

// One member to take in: its name in the table and the file its bytes come from.
struct Source {
    std::string_view name;
    std::string path;
    FileStatus status;
};

// What went wrong with a member's file, naming the file where it is not the member's name.
std::string file_text(const Source& source, std::string_view text) {
    return source.path == source.name ? std::string(text) : source.path + ": " + std::string(text);
}

// Looks at every member's file before anything is read: a member mlcut would not write back, a file that is
// not plain, an archive of this run, or a file two members name, refuses the archive.
void check_sources(std::vector<Source>& sources, std::span<const FileIdentity> archives) {
    // The first member of each name and of each file, so that an archive of thousands is looked at in one pass.
    std::map<std::string, std::size_t> by_name;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> by_file;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Source& source = sources[i];
        if (!names_plain_file(source.name)) {
            throw member_refusal(source.name, "not a name mlcut writes as a file here");
        }
        if (auto error = path_status(source.path, source.status)) {
            throw member_refusal(source.name, file_text(source, cannot_read(error)));
        }
        if (!source.status.regular) throw member_refusal(source.name, file_text(source, "not a plain file"));
        if (std::find(archives.begin(), archives.end(), source.status.identity) != archives.end()) {
            throw member_refusal(source.name, file_text(source, "is an archive of this run"));
        }
        const FileIdentity& file = source.status.identity;
        const std::size_t named = by_name.try_emplace(file_system_name(source.name), i).first->second;
        const std::size_t filed = by_file.try_emplace({file.device, file.inode}, i).first->second;
        if (const std::size_t earlier = std::min(named, filed); earlier != i) {
            throw member_refusal(source.name, "names the same file as member " + std::string(sources[earlier].name));
        }
    }
}

// What an archive is rebuilt from besides its members: its first bytes, table included, and the file the rest
// comes from (none for a new archive, which is all table).
struct TemplateBytes {
    std::vector<std::uint8_t> head;
    std::uint64_t size = 0;  // of the whole template
    FileInBlocks* file = nullptr;  // read up to the end of the head
};

// Builds the archive from its template and the sources, checks that it cuts back into them, and puts it at
// `target` with its listing. The members go through a buffer from their files straight into the result.
bool rebuild(TemplateBytes& from, const ArchiveTemplate& plan, std::vector<Source>& sources, std::uint32_t pad,
             const std::string& target, const std::optional<FileStatus>& existing,
             std::span<const FileIdentity> archives, std::span<std::uint8_t> buffer) {
    check_sources(sources, archives);
    std::vector<std::uint64_t> sizes;
    for (const Source& source : sources) sizes.push_back(source.status.size);
    const auto layout = lay_out(plan, sizes, pad, from.size);
    if (!layout) throw Refusal{"the result would be 4 GiB or larger"};
    const std::vector<std::uint8_t> table = new_table(from.head, plan, *layout);
    std::string stray;
    const auto listing = cut_listing(table, plan, *layout, stray);
    if (!listing && !stray.empty()) {
        throw member_refusal(stray, "would not cut back out of the result (an empty member at its very end?)");
    }
    if (!listing) throw Refusal{"the result does not cut back into its members"};

    JoinedResult result(target, existing);
    const auto write = [&](std::span<const std::uint8_t> block) { result.write(block); };
    result.write(table);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (auto failure = read_part(sources[i].path, sources[i].status, buffer, write)) {
            throw member_refusal(sources[i].name, file_text(sources[i], *failure));
        }
        result.write_zeros(padding_after(*layout, sizes, i));
    }
    // The tail: what of it the head holds, then the rest of the file, past the old members' bytes.
    result.write(std::span(from.head).subspan(std::min<std::size_t>(from.head.size(), plan.data_end)));
    if (from.file) {
        FileInBlocks& file = *from.file;
        std::error_code error;
        if (plan.data_end < file.size()) {
            if (file.position() < plan.data_end) error = file.read(plan.data_end - file.position(), buffer, {});
            if (!error) error = file.read(file.size() - file.position(), buffer, write);
        }
        if (!error) error = file.check_unchanged();
        if (error) throw Refusal{cannot_read(error)};
    }
    // A member changed since its read would be missing from the archive that replaces the one cut into it.
    for (const Source& source : sources) {
        if (auto changed = part_changed(source.path, source.status)) {
            throw member_refusal(source.name, file_text(source, *changed));
        }
    }
    return result.publish(*listing, from.file ? &from.file->held() : nullptr);
}

bool rebuild_archive(const std::string& name, const FileStatus& status, std::uint32_t pad,
                     std::span<const FileIdentity> archives) {
    FileInBlocks file;
    if (auto error = file.open(name, std::numeric_limits<std::uint32_t>::max())) throw Refusal{cannot_read(error)};
    if (!unchanged_since(status, file.status())) throw Refusal{cannot_read(changed_meanwhile())};
    TemplateBytes from{{}, file.size(), &file};
    // The table is read first, as far as it goes, and then the bytes up to the first member; the members' old bytes
    // are passed over later, and the tail read after them.
    BlockBuffer buffer;
    const auto append = [&](std::span<const std::uint8_t> block) {
        from.head.insert(from.head.end(), block.begin(), block.end());
    };
    const auto read_more = [&](std::uint64_t count) {
        if (auto error = file.read(count, buffer.span(), append)) throw Refusal{cannot_read(error)};
    };
    read_more(block_size);
    for (;;) {
        const auto read = read_template(from.head, from.size);
        if (std::holds_alternative<ShortHead>(read)) {
            read_more(from.head.size());
            continue;
        }
        if (const auto* refusal = std::get_if<TemplateRefusal>(&read)) {
            if (refusal->member) throw member_refusal(*refusal->member, refusal->text);
            throw Refusal{refusal->text};
        }
        const auto& plan = std::get<ArchiveTemplate>(read);
        if (from.head.size() < plan.data_start) {
            // The names point into the head: it is read again once it holds everything up to the first member.
            read_more(plan.data_start - from.head.size());
            continue;
        }
        std::vector<Source> sources;
        for (const auto& member : plan.members) sources.push_back({member.name, std::string(member.name), {}});
        return rebuild(from, plan, sources, pad, name, file.status(), archives, buffer.span());
    }
}

// A file's name without its folder.
std::string_view base_name(std::string_view path) {
#ifdef _WIN32
    constexpr std::string_view separators = "/\\:";
#else
    constexpr std::string_view separators = "/";
#endif
    const std::size_t last = path.find_last_of(separators);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

// A new archive is the rebuilding of a template that holds only its table: names padded with zero bytes and a
// terminator of zero bytes.
bool make_archive(const std::string& target, std::span<const std::string> files, std::uint32_t pad) {
    FileStatus status;
    if (!path_status(target, status)) throw Refusal{"exists already; mljoin --new makes only new archives"};
    std::vector<std::uint8_t> table((files.size() + 1) * 16, 0);
    std::vector<Source> sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string_view name = base_name(files[i]);
        if (name.empty() || name.size() > name_size) {
            throw member_refusal(name, "a member's name takes 1 to 12 bytes");
        }
        std::copy(name.begin(), name.end(), table.begin() + static_cast<std::ptrdiff_t>(i * 16));
        sources.push_back({name, files[i], {}});
    }
    const std::uint32_t table_size = static_cast<std::uint32_t>(table.size());
    for (std::size_t i = 0; i <= files.size(); ++i) {
        for (std::size_t b = 0; b < 4; ++b) table[i * 16 + 12 + b] = static_cast<std::uint8_t>(table_size >> (8 * b));
    }
    TemplateBytes from{std::move(table), table_size, nullptr};
    const auto read = read_template(from.head, from.size);
    const auto& plan = std::get<ArchiveTemplate>(read);
    BlockBuffer buffer;
    return rebuild(from, plan, sources, pad, target, std::nullopt, {}, buffer.span());
}

}  // namespace

int run_mljoin(std::span<const std::string> args) {
    if (auto answer = answer_help_or_version(args, help)) return *answer;
    const auto options = parse_options(args);
    if (!options) return usage_error(usage_lines);

    if (options->new_archive) {
        try {
            return make_archive(*options->new_archive, options->names, options->pad) ? 0 : failed_status;
        } catch (const Refusal& refusal) {
            print_file_line(*options->new_archive, refusal.text);
            return failed_status;
        }
    }

    // Every archive of the run, so that none is taken in as another's member.
    const std::vector<NamedFile> files = tell_apart(options->names);
    std::vector<FileIdentity> archives;
    for (const NamedFile& file : files) {
        if (!file.error) archives.push_back(file.status.identity);
    }
    int result = 0;
    for (const NamedFile& file : files) {
        try {
            if (file.error) throw Refusal{cannot_read(file.error)};
            if (!file.status.regular) throw Refusal{"not a plain file"};
            // A file named twice is rebuilt once.
            if (file.earlier) continue;
            if (!rebuild_archive(file.name, file.status, options->pad, archives)) result = failed_status;
        } catch (const Refusal& refusal) {
            print_file_line(file.name, refusal.text);
            result = failed_status;
        }
    }
    return result;
}

}  // namespace kit

#include "mljoin/mljoin_command.hpp"

#include "archive/table_layout.hpp"
#include "join/changed_part.hpp"
#include "join/joined_result.hpp"
#include "join/part_file.hpp"
#include "stream_form/stream_test.hpp"
#include "mljoin/archive_template.hpp"
#include "mljoin/member_sources.hpp"
#include "util/endian.hpp"
#include "util/file_line.hpp"
#include "util/named_files.hpp"
#include "util/path_parts.hpp"
#include "util/refusal.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kit {
namespace {

constexpr OptionRule option_rules[] = {
    {.name = "--pad", .value = OptionValue::count, .once = true},
    // First, so that a new archive is never made by an option typed among the archives to rebuild.
    {.name = "--new", .value = OptionValue::text, .first = true},
    {.name = "--as-is", .value = OptionValue::text},
};

struct Options {
    std::uint32_t pad;
    std::optional<std::string> new_archive;
    std::vector<std::string> names;  // the archives, or with --new the files
    std::set<std::string, std::less<>> as_is;  // members taken without their stream test
};

Options options_of(Arguments arguments) {
    return {
        .pad = arguments.count("--pad").value_or(1),
        .new_archive = arguments.value("--new"),
        .names = std::move(arguments.names),
        .as_is = arguments.values("--as-is"),
    };
}


// What an archive is rebuilt from besides its members: its first bytes, table included, and the file the rest
// comes from (none for a new archive, which is all table).
struct TemplateBytes {
    std::vector<std::uint8_t> head;
    std::uint64_t size = 0;  // of the whole template
    FileInBlocks* file = nullptr;  // read up to the end of the head
};

// The bytes member `index` had in the archive rebuilt; none in a new archive.
std::optional<OldPart> old_member(TemplateBytes& from, const ArchiveTemplate& plan, std::size_t index) {
    if (!from.file) return std::nullopt;
    const auto& member = plan.members[index];
    return OldPart{&from.file->held(), member.start, member.end - member.start};
}

bool was_clean_stream(const std::string& archive, const OldPart& old) {
    std::vector<std::uint8_t> bytes;
    if (auto error = read_old_part(old, bytes)) throw Refusal{archive, cannot_read(error)};
    return test_stream(bytes, size_prefixed_form).verdict == Verdict::clean;
}

// Reads a member's file into the result. One that changed is tested when it was a clean stream in the archive:
// decompressed and never compressed again, it would go where the game expects a stream. Only such a member, and its
// old bytes, are held whole. A refusal is `archive`'s.
void take_member(const std::string& archive, PartReader& reader, const Source& source,
                 const std::optional<OldPart>& old, bool tested, const TakeBlock& write) {
    std::optional<bool> was_clean;
    if (tested && old && old->size != source.status.size) was_clean = was_clean_stream(archive, *old);
    const bool kept = tested && old && was_clean.value_or(true);
    std::vector<std::uint8_t> bytes;
    const PartRead read = reader.read(source.path, source.status, old, write, kept ? &bytes : nullptr);
    if (read.refusal) throw member_refusal(archive, source.name, file_text(source, read.refusal->text));
    if (read.old_error) throw Refusal{archive, cannot_read(read.old_error)};
    if (!kept || !read.changed) return;
    if (!was_clean) was_clean = was_clean_stream(archive, *old);
    if (!*was_clean) return;
    if (const Verdict verdict = test_stream(bytes, size_prefixed_form).verdict; verdict != Verdict::clean) {
        throw member_refusal(archive, source.name,
                             "was a clean stream and is not one now (" + std::string(verdict_name(verdict)) +
                                 "); recompress it with mlenc " + source.path + ", or --as-is " +
                                 std::string(source.name) + " takes it as it is");
    }
}

// Builds the archive from its template and the sources, checks that it cuts back into them, and puts it at
// `target` with its listing. The members go through a buffer from their files straight into the result.
bool rebuild(TemplateBytes& from, const ArchiveTemplate& plan, std::vector<Source>& sources, const Options& options,
             const std::string& target, const std::optional<FileStatus>& existing,
             std::span<const FileIdentity> archives, std::span<std::uint8_t> buffer) {
    const std::uint32_t pad = options.pad;
    check_sources(target, sources, archives);
    std::vector<std::uint64_t> sizes;
    for (const Source& source : sources) sizes.push_back(source.status.size);
    const auto layout = lay_out(plan, sizes, pad, from.size);
    if (!layout) throw Refusal{target, "the result would be 4 GiB or larger"};
    const std::vector<std::uint8_t> table = new_table(from.head, plan, *layout);
    std::string stray;
    const auto listing = cut_listing(table, plan, *layout, stray);
    if (!listing && !stray.empty()) {
        throw member_refusal(target, stray, "would not cut back out of the result (an empty member at its very end?)");
    }
    if (!listing) throw Refusal{target, "the result does not cut back into its members"};

    JoinedResult result(target, existing);
    const auto write = [&](std::span<const std::uint8_t> block) { result.write(block); };
    result.write(table);
    PartReader reader(buffer);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const bool tested = !options.as_is.contains(sources[i].name);
        take_member(target, reader, sources[i], old_member(from, plan, i), tested, write);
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
        if (error) throw Refusal{target, cannot_read(error)};
    }
    // A member changed since its read would be missing from the archive that replaces the one cut into it.
    for (const Source& source : sources) {
        if (auto changed = part_changed(source.path, source.status)) {
            throw member_refusal(target, source.name, file_text(source, changed->text));
        }
    }
    return result.publish(*listing, from.file ? &from.file->held() : nullptr);
}

bool rebuild_archive(const std::string& name, const FileStatus& status, const Options& options,
                     std::span<const FileIdentity> archives) {
    FileInBlocks file;
    if (auto error = file.open(name, archive_max_size)) {
        throw Refusal{name, cannot_read(error)};
    }
    if (!unchanged_since(status, file.status())) throw Refusal{name, cannot_read(changed_meanwhile())};
    TemplateBytes from{{}, file.size(), &file};
    // The table is read first, as far as it goes, and then the bytes up to the first member; the members' old bytes
    // are passed over later, and the tail read after them.
    BlockBuffer buffer;
    const auto append = [&](std::span<const std::uint8_t> block) {
        from.head.insert(from.head.end(), block.begin(), block.end());
    };
    const auto read_more = [&](std::uint64_t count) {
        if (auto error = file.read(count, buffer.span(), append)) throw Refusal{name, cannot_read(error)};
    };
    read_more(block_size);
    for (;;) {
        const auto read = read_template(name, from.head, from.size);
        if (std::holds_alternative<ShortHead>(read)) {
            read_more(from.head.size());
            continue;
        }
        if (const auto* refusal = std::get_if<Refusal>(&read)) throw *refusal;
        const auto& plan = std::get<ArchiveTemplate>(read);
        if (from.head.size() < plan.data_start) {
            // The names point into the head: it is read again once it holds everything up to the first member.
            read_more(plan.data_start - from.head.size());
            continue;
        }
        std::vector<Source> sources;
        for (const auto& member : plan.members) sources.push_back({member.name, std::string(member.name), {}});
        return rebuild(from, plan, sources, options, name, file.status(), archives, buffer.span());
    }
}

// A new archive is the rebuilding of a template that holds only its table: names padded with zero bytes and a
// terminator of zero bytes.
bool make_archive(const std::string& target, const Options& options) {
    std::span<const std::string> files = options.names;
    FileStatus status;
    if (!path_status(target, status)) throw Refusal{target, "exists already; mljoin --new makes only new archives"};
    std::vector<std::uint8_t> table((files.size() + 1) * table_entry_size, 0);
    std::vector<Source> sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string_view name = base_name(files[i]);
        if (name.empty() || name.size() > table_name_size) {
            throw member_refusal(target, name, "a member's name takes 1 to 12 bytes");
        }
        std::copy(name.begin(), name.end(), table.begin() + static_cast<std::ptrdiff_t>(i * table_entry_size));
        sources.push_back({name, files[i], {}});
    }
    const std::uint32_t table_size = static_cast<std::uint32_t>(table.size());
    for (std::size_t i = 0; i <= files.size(); ++i) {
        store_le32(&table[i * table_entry_size + table_offset_field], table_size);
    }
    TemplateBytes from{std::move(table), table_size, nullptr};
    const auto read = read_template(target, from.head, from.size);
    const auto& plan = std::get<ArchiveTemplate>(read);
    BlockBuffer buffer;
    return rebuild(from, plan, sources, options, target, std::nullopt, {}, buffer.span());
}

int run_mljoin(Arguments arguments) {
    const Options options = options_of(std::move(arguments));
    if (options.new_archive) {
        try {
            return make_archive(*options.new_archive, options) ? 0 : failed_status;
        } catch (const Refusal& refusal) {
            report(refusal);
            return failed_status;
        }
    }

    // Every archive of the run, so that none is taken in as another's member.
    const std::vector<NamedFile> files = tell_apart(options.names);
    std::vector<FileIdentity> archives;
    for (const NamedFile& file : files) {
        if (!file.error) archives.push_back(file.status.identity);
    }
    int result = 0;
    for (const NamedFile& file : files) {
        try {
            if (file.error) throw Refusal{file.name, cannot_read(file.error)};
            if (!file.status.regular) throw Refusal{file.name, "not a plain file"};
            // A file named twice is rebuilt once.
            if (file.earlier) continue;
            if (!rebuild_archive(file.name, file.status, options, archives)) result = failed_status;
        } catch (const Refusal& refusal) {
            report(refusal);
            result = failed_status;
        }
    }
    return result;
}

}  // namespace

const Command mljoin_command{
    .syntax = {.options = option_rules, .least_names = 1, .expands_wildcards = true},
    .run = run_mljoin,
};

}  // namespace kit

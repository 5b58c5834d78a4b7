#include "kitrepack/kitrepack_command.hpp"

#include "join/joined_result.hpp"
#include "kitrepack/rebuild.hpp"
#include "kitrepack/unpacked_folder.hpp"
#include "manifest/manifest_json.hpp"
#include "manifest/part_record.hpp"
#include "util/console.hpp"
#include "util/file_blocks.hpp"
#include "util/file_line.hpp"
#include "util/kit_version.hpp"
#include "util/named_files.hpp"
#include "util/os_error.hpp"
#include "util/path_parts.hpp"
#include "util/result_file.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr OptionRule option_rules[] = {
    {.name = "--rebuild"},
    {.name = "--dry-run"},
    {.name = "--from", .value = OptionValue::text, .once = true},
    {.name = "--to", .value = OptionValue::text, .once = true},
};

struct Options {
    bool rebuild = false;
    bool dry_run = false;
    std::optional<std::string> from;
    std::optional<std::string> to;
};

Refusal not_the_source(const std::string& source_name) {
    return {source_name, "is not the file the folder was made of (its checksum differs); nothing was written"};
}

std::span<const std::uint8_t> span_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The file the folder was made beside, or the one --from names, which may be another copy of it.
std::string source_of(const std::string& folder, const Options& options, const Manifest& manifest) {
    if (options.from) return *options.from;
    if (!folder.ends_with(".d")) {
        throw Refusal{folder, "names no file (its name does not end in .d); --from FILE names its source"};
    }
    std::string source = folder.substr(0, folder.size() - 2);
    // The manifest's name is compared, never opened: the file opened is the one beside the folder.
    if (base_name(source) != manifest.source_name) {
        throw Refusal{folder, "was made of another file than " + source + "; --from FILE names its source"};
    }
    return source;
}

// The manifest that describes `source` as it is: the folder's, or where a repack was stopped once its result had
// replaced the source and before the manifest followed, one made again from the result, which the folder's files
// must then match exactly (`remade`).
struct SourceManifest {
    Manifest manifest;
    bool remade = false;
};

SourceManifest manifest_of_source(const Manifest& manifest, const std::string& source_name, FileInBlocks& source,
                                  const Checksum& checksum) {
    if (SourceFacts{source.size(), checksum} == manifest.source) return {manifest, false};
    // Held whole only here, for the rare source that is not the manifest's.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    if (auto error = bytes.empty() ? std::error_code{} : source.held().read_exact_at(bytes, 0)) {
        throw Refusal{source_name, "cannot read: " + os_error_text(error)};
    }
    std::variant<Manifest, Refusal> again = manifest_in_memory(source_name, bytes, manifest.source_name);
    auto* unpacked = std::get_if<Manifest>(&again);
    if (!unpacked || unpacked->parts.size() != manifest.parts.size()) throw not_the_source(source_name);
    for (std::size_t index = 0; index < manifest.parts.size(); ++index) {
        unpacked->parts[index].file = manifest.parts[index].file;
    }
    unpacked->kit = manifest.kit;
    return {std::move(*unpacked), true};
}

std::error_code write_manifest(FolderManifest& read, const Manifest& manifest) {
    const std::string json = manifest_json(manifest);
    return write_result(read.path, read.status, span_of(json), &read.held);
}

int failed(const std::string& name, std::string_view text) {
    print_file_line(name, text);
    return failed_status;
}

void print_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) print(line + "\n");
}

// Nothing changed: nothing is written, but for a manifest that a stopped repack left behind its source.
int finish_unchanged(const std::string& folder, FolderManifest& read, const SourceManifest& of_source,
                     const std::string& source_name, const std::vector<std::string>& lines) {
    print_lines(lines);
    if (!of_source.remade) {
        print_file_line(folder, "nothing changed; " + source_name + " was left as it was");
        return 0;
    }
    print_file_line(folder,
                    "nothing changed; the manifest now describes " + source_name + ", which the last repack made");
    if (!flush_console()) return failed_status;
    if (auto error = write_manifest(read, of_source.manifest)) return failed(read.path, result_failure_text(error));
    return 0;
}

// The lines of the changed parts and their sizes.
std::size_t changed_lines(const std::vector<PartFile>& files, const RebuiltSource& result,
                          std::vector<std::string>& lines) {
    std::size_t changed = 0;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (!files[index].changed) continue;
        ++changed;
        lines.push_back(files[index].path + ": changed, " + std::to_string(files[index].status.size) +
                        " bytes, stored in " + std::to_string(result.stored_lengths[index]));
    }
    return changed;
}

// What a repack has read and made, to be put in place.
struct Repacked {
    FolderManifest& read;
    FileInBlocks& source;
    const std::vector<PartFile>& files;
    JoinedResult& result;  // written, to be committed
    const Manifest& next;  // the manifest that describes the result
};

// Puts the result in place, its lines out first: at --to, or over the source and then the manifest.
int put_in_place(const Options& options, Repacked& repacked) {
    // A replacement without its lines would leave a script unaware of it.
    if (!flush_console()) return failed_status;
    // A part changed since it was read would be missing from the result that takes the source's place.
    for (const PartFile& file : repacked.files) {
        FileStatus now;
        if (auto error = path_status(file.path, now); error || !unchanged_since(file.status, now)) {
            return failed(file.path, "cannot read: " + os_error_text(error ? error : changed_meanwhile()));
        }
    }
    if (options.to) {
        // A new file only, so that a typo never replaces another file.
        if (FileStatus existing; !path_status(*options.to, existing)) {
            return failed(*options.to, "exists already; kitrepack --to makes only a new file");
        }
        return repacked.result.publish({}) ? 0 : failed_status;
    }
    // The source first: a kill before the manifest follows leaves a source that the folder's files match, from
    // which a repack makes the manifest again.
    if (!repacked.result.publish({}, &repacked.source.held())) return failed_status;
    if (auto error = write_manifest(repacked.read, repacked.next)) {
        return failed(repacked.read.path, result_failure_text(error));
    }
    return 0;
}

int repack(const std::string& folder, const Options& options) {
    FolderManifest read = read_folder_manifest(folder);
    const std::string source_name = source_of(folder, options, read.manifest);
    const std::vector<std::string> left_out = files_left_out(folder, read.manifest);
    FileInBlocks source;
    if (auto error = source.open(source_name, source_max_size)) {
        throw Refusal{source_name, "cannot read: " + os_error_text(error)};
    }
    hold_manifest(folder, read);
    std::vector<PartFile> files = look_at_part_files(folder, read.manifest);
    Checksum source_checksum;
    if (auto error = take_checksums(files, source.held(), source.size(), source_checksum)) {
        throw Refusal{source_name, "cannot read: " + os_error_text(error)};
    }
    const SourceManifest of_source = manifest_of_source(read.manifest, source_name, source, source_checksum);
    const Manifest& manifest = of_source.manifest;
    tell_changed_files(files, manifest);
    std::vector<std::string> lines;
    for (const std::string& entry : left_out) lines.push_back(folder + "/" + entry + ": not in the manifest, left out");
    const bool any_changed = std::any_of(files.begin(), files.end(), [](const PartFile& file) { return file.changed; });
    if (of_source.remade && any_changed) throw not_the_source(source_name);
    if (!any_changed && !options.rebuild) return finish_unchanged(folder, read, of_source, source_name, lines);

    // Only a change can make the result differ from the source: a rebuild of nothing changed is written only to
    // --to, and a dry run nowhere.
    const bool writes = !options.dry_run && (options.to || any_changed);
    const std::string target = options.to ? *options.to : source_name;
    std::optional<JoinedResult> written;
    if (writes) written.emplace(target, options.to ? std::nullopt : std::optional(source.status()));
    const RebuiltSource result = rebuild(manifest, source.held(), files, source_name,
                                         [&](std::span<const std::uint8_t> bytes) {
                                             if (written) written->write(bytes);
                                         });
    // Read twice, for its checksum and then for the result, it must not have been written to meanwhile.
    if (auto error = source.check_unchanged()) throw Refusal{source_name, "cannot read: " + os_error_text(error)};
    Manifest next = result.manifest;
    next.kit = kit_name_and_version;
    const std::size_t changed = changed_lines(files, result, lines);
    // Only a rebuild with nothing changed can give the source's bytes, and must.
    const bool same = !any_changed && next.source == manifest.source;
    if (!any_changed && !same) {
        throw Refusal{source_name, "rebuilt with nothing changed, it does not give its own bytes; nothing was written"};
    }
    const std::string parts = std::to_string(changed) + (changed == 1 ? " part" : " parts") + " changed, " +
                              std::to_string(source.size()) + " -> " + std::to_string(next.source.size) + " bytes";
    if (options.dry_run) {
        lines.push_back(folder + ": " + target + " would be repacked: " + parts + "; nothing was written (--dry-run)");
    } else if (!writes) {
        lines.push_back(folder + ": rebuilt " + source_name + ": the same " + std::to_string(source.size()) +
                        " bytes; nothing was written");
    } else {
        lines.push_back(folder + ": " + target + " repacked: " + parts);
    }
    print_lines(lines);
    if (!writes) return 0;
    Repacked repacked{read, source, files, *written, next};
    return put_in_place(options, repacked);
}

int run_kitrepack(const Arguments& arguments) {
    const Options options{.rebuild = arguments.given("--rebuild"),
                          .dry_run = arguments.given("--dry-run"),
                          .from = arguments.value("--from"),
                          .to = arguments.value("--to")};
    // One file can be the source, or the result, of one folder.
    if ((options.from || options.to) && arguments.names.size() > 1) {
        print_file_line(options.from ? "--from" : "--to", "names the file of one DIR only");
        return usage_status;
    }
    int status = 0;
    std::vector<std::string> folders;
    for (const std::string& folder : arguments.names) folders.push_back(without_trailing_separators(folder));
    const std::vector<NamedFile> named = tell_apart(folders);
    for (const NamedFile& folder : named) {
        if (folder.error) {
            print_file_line(folder.name, "cannot read: " + os_error_text(folder.error));
            status = failed_status;
            continue;
        }
        if (folder.earlier) {
            print_file_line(folder.name, "the same folder as " + named[*folder.earlier].name + ", repacked once");
            continue;
        }
        try {
            if (repack(folder.name, options) != 0) status = failed_status;
        } catch (const Refusal& refusal) {
            report(refusal);
            status = failed_status;
        }
    }
    return status;
}

}  // namespace

const Command kitrepack_command{
    .syntax = {.options = option_rules, .least_names = 1, .expands_wildcards = true},
    .run = run_kitrepack,
};

}  // namespace kit

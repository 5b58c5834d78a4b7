#include "kitunpack/kitunpack_command.hpp"

#include "checksum/checksum.hpp"
#include "kitunpack/part_files.hpp"
#include "kitunpack/unpacked_folder.hpp"
#include "manifest/manifest_json.hpp"
#include "manifest/source_parts.hpp"
#include "util/console.hpp"
#include "util/file_line.hpp"
#include "util/kit_version.hpp"
#include "util/named_files.hpp"
#include "util/os_error.hpp"
#include "util/path_parts.hpp"
#include "util/read_file.hpp"
#include "util/refusal.hpp"
#include "util/removed_on_signal.hpp"
#include "util/result_file.hpp"
#include "util/shown_name.hpp"

#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr OptionRule option_rules[] = {{.name = "--into", .value = OptionValue::text, .once = true}};

int refuse(const Refusal& refusal) {
    report(refusal);
    return failed_status;
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string_view part_kind(SourceForm form) {
    switch (form) {
    case SourceForm::container: return "piece";
    case SourceForm::table_archive: return "member";
    case SourceForm::signed_stream:
    case SourceForm::size_prefixed_stream: break;
    }
    return "stream";
}

// Writes the folder of the parts of the source `name` read into `data` (and still `held`) under a hidden name, and
// gives it the name `target`; the lines to report go to `lines`. Why it could not, or nothing.
std::optional<Refusal> write_folder(const std::string& target, const std::string& name,
                                        const FileData& data, const SourceParts& parts, const File& held,
                                        std::vector<std::string>& lines) {
    std::error_code error;
    const auto failure = [&](std::error_code why) { return Refusal{target, result_failure_text(why)}; };
    // A signal that comes while the folder is hidden waits for the step under way, then removes the folder
    // before it ends the run; one that comes once it has its name ends the run as it is.
    SignalsHeld signals;
    UnpackedFolder folder = UnpackedFolder::make_beside(target, error);
    if (error) return failure(error);
    // The manifest's name is taken first, so that no part can take it; it is written last.
    File manifest_file = folder.create(std::string(manifest_file_name), error);
    if (error) return failure(error);
    const auto end_if_signalled = [&] {
        if (!signals.signal_waiting()) return;
        // Closed first: Windows removes no file that is open.
        manifest_file = File();
        folder.discard();
        // What earlier files reported is kept.
        (void)flush_console();
        signals.end_run();
    };
    Manifest manifest{.kit = std::string(kit_name_and_version), .source_name = std::string(base_name(name)),
                      .source = {data.size, checksum_of(data.span())}, .form = parts.form, .parts = {}};
    error = write_part_files(folder, parts, data.span(), [&] { return !signals.signal_waiting(); }, manifest.parts);
    if (error) return failure(error);
    end_if_signalled();
    std::size_t decoded = 0;
    for (std::size_t index = 0; index < parts.parts.size(); ++index) {
        const ManifestPart& record = manifest.parts[index];
        if (record.file != parts.parts[index].name) {
            lines.push_back(std::string(part_kind(parts.form)) + " " + shown_name(parts.parts[index].name) +
                            " is in the file " + record.file);
        }
        if (record.form != PartForm::raw) ++decoded;
    }
    const std::string json = manifest_json(manifest);
    error = manifest_file.write_all({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
    if (!error) error = UnpackedFolder::finish_file(manifest_file);
    if (error) return failure(error);
    end_if_signalled();
    // A source changed while it was read would not be the one the manifest describes.
    FileStatus now;
    if ((error = held.status(now)) || !unchanged_since(data.status, now)) {
        return Refusal{name, "cannot read: " + os_error_text(error ? error : changed_meanwhile())};
    }
    if ((error = folder.publish())) return failure(error);
    lines.push_back("unpacked into " + target + ": " + counted(parts.parts.size(), "part", "parts") + ", " +
                    std::to_string(decoded) + " decoded");
    return std::nullopt;
}

int unpack_file(const NamedFile& named, std::span<const NamedFile> files, const std::optional<std::string>& into) {
    const std::string& name = named.name;
    if (named.error) return refuse({name, "cannot read: " + os_error_text(named.error)});
    if (!named.status.regular) return refuse({name, "not a plain file"});
    if (named.earlier) {
        print_file_line(name, "the same file as " + files[*named.earlier].name + ", unpacked once");
        return 0;
    }
    const std::string target = into ? *into : name + ".d";
    FileStatus existing;
    if (!path_status(target, existing)) {
        return refuse({name, target + " exists already; kitunpack makes only a new folder, never writes into one"});
    }
    FileData data;
    File held;
    if (auto error = read_file(name, source_max_size, data, &held)) {
        return refuse({name, "cannot read: " + os_error_text(error)});
    }
    if (!unchanged_since(named.status, data.status)) {
        return refuse({name, "cannot read: " + os_error_text(changed_meanwhile())});
    }
    const std::string source_name(base_name(name));
    auto parts = source_layout(name, data.span(), source_name);
    if (const auto* refusal = std::get_if<Refusal>(&parts)) return refuse(*refusal);
    std::vector<std::string> lines;
    if (auto failure = write_folder(target, name, data, std::get<SourceParts>(parts), held, lines)) {
        return refuse(*failure);
    }
    for (const std::string& line : lines) print_file_line(name, line);
    return 0;
}

int run_kitunpack(const Arguments& arguments) {
    const std::optional<std::string> into = arguments.value("--into");
    // One folder holds one file's parts.
    if (into && arguments.names.size() > 1) {
        print_file_line("--into", "names the folder of one FILE only");
        return usage_status;
    }
    int status = 0;
    const std::vector<NamedFile> files = tell_apart(arguments.names);
    for (const NamedFile& file : files) {
        if (unpack_file(file, files, into ? std::optional(without_trailing_separators(*into)) : std::nullopt) != 0) {
            status = failed_status;
        }
    }
    return status;
}

}  // namespace

const Command kitunpack_command{
    .syntax = {.options = option_rules, .least_names = 1, .expands_wildcards = true},
    .run = run_kitunpack,
};

}  // namespace kit

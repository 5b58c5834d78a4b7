/*
 * Turns the command line into options, then reports on the named files one at a time, in the order
 * given. The whole list goes through tell_apart first, so that a file named again is pointed back
 * to its earlier name instead of being read twice. Each report leaves a status, and the run ends
 * with the largest. In JSON the reports form one array, which the Reporter's constructor opens and
 * finish() closes, so every report must fall between the two.
 */
#include "kitinfo/kitinfo_command.hpp"

#include "kitinfo/description.hpp"
#include "kitinfo/json_report.hpp"
#include "kitinfo/text_report.hpp"
#include "util/console.hpp"
#include "util/named_files.hpp"
#include "util/os_error.hpp"
#include "util/program_options.hpp"
#include "util/read_file.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr std::string_view usage = "usage: kitinfo [--json] FILE...\n";
constexpr std::string_view help =
    "Says what each FILE is (a signed or size-prefixed stream, a container, a table archive, or unknown),\n"
    "lists what it holds and tests every stream in it, writing nothing.\n"
    "  --json     one JSON array, an object for each file\n"
    "  --help     this text\n"
    "  --version  the kit's name and version\n"
    "Exit status: 0 every stream clean, 1 a stream truncated, broken or surplus, 2 a file unreadable,\n"
    "3 the report could not be written (this wins).\n";

struct Options {
    bool json = false;
    std::vector<std::string> files;
};

// The options, or none after a usage error. "--" ends them, so that a file name may begin with '-'.
std::optional<Options> parse(std::span<const std::string> args, bool& help_asked, bool& version_asked) {
    Options options;
    bool names_only = false;
    // Skips the program's own name; the test for an empty list is needed because subspan(1) of an
    // empty span is undefined.
    for (const std::string& arg : args.subspan(args.empty() ? 0 : 1)) {
        // A lone "-" is taken as a file name, and so is everything after "--".
        if (names_only || arg == "-" || !arg.starts_with("-")) {
            options.files.push_back(arg);
        } else if (arg == "--") {
            names_only = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--help") {
            help_asked = true;
        } else if (arg == "--version") {
            version_asked = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.files.empty() && !help_asked && !version_asked) return std::nullopt;
    return options;
}

// The report of one file as lines or as its JSON object, with the status it leaves.
class Reporter {
public:
    explicit Reporter(bool json) : json_(json) {
        // Printed on construction, so a Reporter may be made only once usage errors, --help and
        // --version are out of the way.
        if (json_) print("[\n");
    }

    int unreadable(const std::string& file, const std::string& error) {
        emit(json_ ? json_error(file, error) : shown_name(file) + ": cannot read: " + shown_name(error) + "\n");
        return unreadable_status;
    }

    void same_file(const std::string& file, const std::string& earlier) {
        emit(json_ ? json_same_file(file, earlier)
                   : shown_name(file) + ": the same file as " + shown_name(earlier) + ", described once\n");
    }

    int described(const std::string& file, const Description& description) {
        emit(json_ ? json_report(file, description) : text_report(file, description));
        return count_streams(description).not_clean == 0 ? all_clean_status : not_clean_status;
    }

    void finish() {
        if (json_) print(objects_ == 0 ? "]\n" : "\n]\n");
    }

private:
    void emit(const std::string& report) {
        // The separator goes in front of each object but the first, which leaves no comma before
        // the closing bracket: two files print "[", the first object, ",", the second, "]".
        if (json_) print(objects_++ == 0 ? "" : ",\n");
        print(report);
    }

    bool json_;
    std::size_t objects_ = 0;
};

int report_file(const NamedFile& named, std::span<const NamedFile> files, Reporter& reporter) {
    const std::string& file = named.name;
    if (named.error) return reporter.unreadable(file, os_error_text(named.error));
    // Tested before the repeat below, so a folder named twice counts as unreadable both times.
    if (!named.status.regular) return reporter.unreadable(file, "not a plain file");
    if (named.earlier) {
        reporter.same_file(file, files[*named.earlier].name);
        // The earlier mention has already given this file's status, so the repeat must not change
        // the result.
        return all_clean_status;
    }
    FileData data;
    if (auto error = read_file(file, std::numeric_limits<std::uint32_t>::max(), data)) {
        return reporter.unreadable(file, os_error_text(error));
    }
    return reporter.described(file, describe(data.span()));
}

}  // namespace

int run_kitinfo(std::span<const std::string> args) {
    bool help_asked = false;
    bool version_asked = false;
    const std::optional<Options> options = parse(args, help_asked, version_asked);
    if (!options) {
        print(usage);
        return unreadable_status;
    }
    if (help_asked || version_asked) {
        if (help_asked) print(std::string(usage) + std::string(help));
        if (version_asked) print_version();
        return all_clean_status;
    }
    Reporter reporter(options->json);
    int status = all_clean_status;
    const std::vector<NamedFile> files = tell_apart(options->files);
    // Taking the maximum works because the statuses rise with severity, as the help numbers them:
    // files that leave 0, 2 and 1 end the run with 2.
    for (const NamedFile& file : files) status = std::max(status, report_file(file, files, reporter));
    reporter.finish();
    return status;
}

}  // namespace kit

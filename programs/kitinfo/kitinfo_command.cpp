#include "kitinfo/kitinfo_command.hpp"

#include "container/split.hpp"
#include "identify/description.hpp"
#include "kitinfo/json_report.hpp"
#include "kitinfo/text_report.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"
#include "util/named_files.hpp"
#include "util/os_error.hpp"
#include "util/program_options.hpp"
#include "util/read_file.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr std::string_view usage = "usage: kitinfo [--json] FILE...\n";
constexpr std::string_view help =
    "usage: kitinfo [--json] FILE...\n"
    "  kitinfo FILE...         say what each FILE is, list what it holds and test every stream in it, writing nothing\n"
    "  kitinfo --json FILE...  the same as one JSON array, an object for each file\n"
    "  kitinfo --help          show this text\n"
    "  kitinfo --version       show the kit's name and version\n"
    "A FILE is a signed or size-prefixed stream, a container, a table archive, or unknown.\n"
    "Exit status: 0 every stream clean, 1 a stream truncated, broken or surplus, 2 a file unreadable,\n"
    "3 the report could not be written (this wins).\n"
    "After \"--\" every argument is a file name, even one that begins with \"-\".\n"
    "More in the manual page kitinfo(1) and in the kit's README.md.\n";

struct Options {
    bool json = false;
    std::vector<std::string> files;
};

constexpr OptionRule option_rules[] = {{"--json"}};

// The options, or none after a usage error.
std::optional<Options> parse(std::span<const std::string> args) {
    std::optional<Arguments> arguments = split_arguments(args, option_rules);
    if (!arguments || arguments->names.empty()) return std::nullopt;
    return Options{.json = !arguments->options.empty(), .files = expand_wildcards(std::move(arguments->names))};
}

// The report of one file as lines or as its JSON object, with the status it leaves.
class Reporter {
public:
    explicit Reporter(bool json) : json_(json) {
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
        if (json_) print(objects_++ == 0 ? "" : ",\n");
        print(report);
    }

    bool json_;
    std::size_t objects_ = 0;
};

int report_file(const NamedFile& named, std::span<const NamedFile> files, Reporter& reporter) {
    const std::string& file = named.name;
    if (named.error) return reporter.unreadable(file, os_error_text(named.error));
    if (!named.status.regular) return reporter.unreadable(file, "not a plain file");
    if (named.earlier) {
        reporter.same_file(file, files[*named.earlier].name);
        return all_clean_status;
    }
    FileData data;
    if (auto error = read_file(file, container_max_size, data)) {
        return reporter.unreadable(file, os_error_text(error));
    }
    return reporter.described(file, describe(data.span()));
}

}  // namespace

int run_kitinfo(std::span<const std::string> args) {
    if (auto answer = answer_help_or_version(args, help)) return *answer;
    const std::optional<Options> options = parse(args);
    if (!options) {
        print(usage);
        return unreadable_status;
    }
    Reporter reporter(options->json);
    int status = all_clean_status;
    const std::vector<NamedFile> files = tell_apart(options->files);
    for (const NamedFile& file : files) status = std::max(status, report_file(file, files, reporter));
    reporter.finish();
    return status;
}

}  // namespace kit

/*
 * Tells what each named file is, as text lines or as one JSON array, and returns the gravest exit
 * status met. run_kitinfo first lets tell_apart look at all the names, then passes each one
 * through report_file, which refuses it, points to an earlier name, or reads and describes it. A
 * single Reporter lives through the whole run, because its count of printed objects decides the
 * commas of the array. It must be made before the first report and finished after the last, or the
 * brackets do not enclose the objects.
 */
#include "kitinfo/kitinfo_command.hpp"

#include "container/split.hpp"
#include "identify/description.hpp"
#include "kitinfo/json_report.hpp"
#include "kitinfo/text_report.hpp"
#include "util/console.hpp"
#include "util/named_files.hpp"
#include "util/os_error.hpp"
#include "util/read_file.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr OptionRule option_rules[] = {{.name = "--json"}};

// The report of one file as lines or as its JSON object, with the status it leaves.
class Reporter {
public:
    // Opens the array at once, so nothing else may be printed to the output before the Reporter is
    // made.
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
        // A single stream that is not clean is enough for status 1; a file without streams counts
        // as clean.
        return count_streams(description).not_clean == 0 ? all_clean_status : not_clean_status;
    }

    void finish() {
        // emit leaves the last object without a line break, since it cannot know that no other
        // follows; the break comes here, and an empty array needs none.
        if (json_) print(objects_ == 0 ? "]\n" : "\n]\n");
    }

private:
    void emit(const std::string& report) {
        // The separator goes before each object but the first: two objects give "[", A, ",", B,
        // "]", with no comma left over at the end.
        if (json_) print(objects_++ == 0 ? "" : ",\n");
        print(report);
    }

    bool json_;
    std::size_t objects_ = 0;
};

int report_file(const NamedFile& named, std::span<const NamedFile> files, Reporter& reporter) {
    const std::string& file = named.name;
    if (named.error) return reporter.unreadable(file, os_error_text(named.error));
    // Tested before the earlier name is looked at, so that two names of one folder both get this
    // message and status 2.
    if (!named.status.regular) return reporter.unreadable(file, "not a plain file");
    if (named.earlier) {
        reporter.same_file(file, files[*named.earlier].name);
        // Adds nothing to the status: the earlier name has already put this file's own into the
        // maximum.
        return all_clean_status;
    }
    FileData data;
    if (auto error = read_file(file, container_max_size, data)) {
        return reporter.unreadable(file, os_error_text(error));
    }
    return reporter.described(file, describe(data.span()));
}

int run_kitinfo(const Arguments& arguments) {
    Reporter reporter(arguments.given("--json"));
    int status = all_clean_status;
    const std::vector<NamedFile> files = tell_apart(arguments.names);
    // The statuses are ordered by gravity, so files giving 1, 2 and 0 leave 2. An unreadable file
    // does not stop the ones after it.
    for (const NamedFile& file : files) status = std::max(status, report_file(file, files, reporter));
    reporter.finish();
    return status;
}

}  // namespace

const Command kitinfo_command{
    .syntax = {.options = option_rules, .least_names = 1, .expands_wildcards = true},
    .run = run_kitinfo,
    .usage_status = unreadable_status,
    .lost_report_status = report_lost_status,
};

}  // namespace kit

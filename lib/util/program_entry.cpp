#include "util/program_entry.hpp"

#include "util/console.hpp"
#include "util/kit_version.hpp"
#include "util/program_start.hpp"

#include <string>
#include <vector>

namespace kit {
namespace {

// Only the option alone is one: with anything else it is the program's usage error, which a file so named
// reaches after "--" or by its path.
std::optional<int> answer_help_or_version(std::span<const std::string> args, const Program& program) {
    if (args.size() != 2) return std::nullopt;
    if (args[1] == "--help") {
        print(help_text(program));
        return 0;
    }
    if (args[1] == "--version") {
        print(kit_name_and_version);
        print("\n");
        return 0;
    }
    return std::nullopt;
}

int answer(std::span<const std::string> args, const Program& program, const Command& command) {
    if (std::optional<int> answered = answer_help_or_version(args, program)) return *answered;
    std::optional<Arguments> arguments = split_arguments(args, command.syntax);
    if (arguments) return command.run(std::move(*arguments));
    if (command.usage_error) return command.usage_error();
    print(usage_text(program));
    return command.usage_status;
}

}  // namespace

int run_program(int argc, char** argv, const Program& program, const Command& command) {
    const std::vector<std::string> args = start_program(argc, argv);
    const int status = answer(args, program, command);
    if (command.lost_report_status) return close_console() ? status : *command.lost_report_status;
    return finish_console(status);
}

}  // namespace kit

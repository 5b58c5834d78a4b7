#pragma once

#include "util/help_text.hpp"
#include "util/option_parser.hpp"
#include "util/statuses.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace kit {

// What a program does with a command line, with the statuses it has always given.
struct Command {
    CommandSyntax syntax{};
    std::function<int(Arguments)> run{};
    int usage_status = kit::usage_status;
    // Answers a command line that does not fit the syntax, for a program whose answer has never been its usage
    // line; without it, the usage line and usage_status are the answer.
    std::function<int()> usage_error{};
    // The status a report that could not be written gives whatever the run gave; without it, such a report
    // turns only a success into console_failed_status.
    std::optional<int> lost_report_status{};
};

// The whole of every program's main. Makes the standard streams safe and reads the command line as UTF-8
// (start_program); answers a sole "--help" with the help and a sole "--version" with the kit's name and version
// (status 0); answers a command line that does not fit the command's syntax with its usage error, before any
// file is looked at; else runs the command with the arguments. Then closes the console, whose lost report
// changes the status as the command says.
[[nodiscard]] int run_program(int argc, char** argv, const Program& program, const Command& command);

}  // namespace kit

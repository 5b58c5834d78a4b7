#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kit {

// One line of a help: a form of the command, after the program's name, and what it does.
struct HelpForm {
    std::string_view form{};
    std::string_view does{};
};

// A program as its user meets it: its usage line and its help, described once and laid out by the kit.
struct Program {
    std::string_view name{};
    std::span<const std::string_view> usage{};  // each form of the command line, after the name
    std::span<const HelpForm> forms{};  // what --help lists before "--help" and "--version"
    std::span<const std::string_view> notes{};  // the lines --help prints after the forms
};

// "usage: NAME FORM", and "       NAME FORM" for each further form, each line ended.
[[nodiscard]] std::string usage_text(const Program& program);

// What --help prints: the usage, each form with what it does in one column, "--help" and "--version" last, the
// notes, the end of the options and where to read more. Every program's help has this one layout.
[[nodiscard]] std::string help_text(const Program& program);

}  // namespace kit

/*
 * Lays out usage and help texts from a Program's descriptions. help_text first measures the forms,
 * its own standard ones included, then starts with usage_text and appends one aligned line for
 * each form, the notes and two closing lines.
 */
#include "util/help_text.hpp"

#include <algorithm>
#include <array>

namespace kit {
namespace {

constexpr std::array standard_forms{
    HelpForm{"--help", "show this text"},
    HelpForm{"--version", "show the kit's name and version"},
};

void append_form(std::string& text, std::string_view name, const HelpForm& form, std::size_t width) {
    text.append("  ").append(name).append(" ").append(form.form);
    // The width must be at least the form's size, or the unsigned subtraction would wrap. If
    // "--version" is the widest form, the width is 9 + 2 = 11, and "--help" is followed by 11 - 6
    // = 5 spaces.
    text.append(width - form.form.size(), ' ').append(form.does).append("\n");
}

}  // namespace

std::string usage_text(const Program& program) {
    std::string text;
    std::string_view lead = "usage: ";
    for (std::string_view form : program.usage) {
        text.append(lead).append(program.name).append(" ").append(form).append("\n");
        // As wide as "usage: ", so that further forms line up under the first.
        lead = "       ";
    }
    return text;
}

std::string help_text(const Program& program) {
    // Two spaces at the least between the widest form and what it does.
    std::size_t width = 0;
    for (const HelpForm& form : program.forms) width = std::max(width, form.form.size() + 2);
    for (const HelpForm& form : standard_forms) width = std::max(width, form.form.size() + 2);
    std::string text = usage_text(program);
    for (const HelpForm& form : program.forms) append_form(text, program.name, form, width);
    for (const HelpForm& form : standard_forms) append_form(text, program.name, form, width);
    for (std::string_view note : program.notes) text.append(note).append("\n");
    text.append("After \"--\" every argument is a file name, even one that begins with \"-\".\n");
    text.append("More in the manual page ").append(program.name).append("(1) and in the kit's README.md.\n");
    return text;
}

}  // namespace kit

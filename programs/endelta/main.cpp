/*
 * Passes the command line to run_program, together with the help for the one-name and two-name
 * forms and endelta_command.
 */
#include "endelta/endelta_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"IN [OUT]"};
constexpr kit::HelpForm forms[] = {{"IN", "delta-code IN byte by byte in place, the inverse of undelta"},
                                   {"IN OUT", "write the coding to OUT; IN stays as it was"}};

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, {"endelta", usage, forms}, kit::endelta_command);
}

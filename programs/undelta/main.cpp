/*
 * Gives run_program the name, usage line and two help forms; the limit on names and the decoding
 * itself are in undelta_command.
 */
#include "undelta/undelta_command.hpp"
#include "util/program_entry.hpp"

constexpr std::string_view usage[] = {"INPUT [OUTPUT]"};
constexpr kit::HelpForm forms[] = {{"INPUT", "undo the delta coding of INPUT in place"},
                                   {"INPUT OUTPUT", "write the decoding to OUTPUT; INPUT stays as it was"}};

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, {"undelta", usage, forms}, kit::undelta_command);
}

// What starting and ending one of the kit's programs costs, the baseline of bench/run.py for a batch run one
// process a piece: linked as the programs are, it reads its command line and closes its console as they do,
// and does nothing else.
//
//   empty_program [NAME...]

#include "util/program_entry.hpp"

#include <string_view>

namespace {

constexpr std::string_view usage[] = {"[NAME...]"};

}  // namespace

int main(int argc, char** argv) {
    return kit::run_program(argc, argv, {"empty_program", usage}, {.run = [](const kit::Arguments&) { return 0; }});
}

/*
 * Turns the description of a decompressor or an encoder into a whole program: the help is built
 * around the description's own words and handed, with the matching Command, to run_program, whose
 * result is returned.
 */
#include "stream_file/stream_programs.hpp"

#include "util/program_entry.hpp"

#include <string>

namespace kit {

int run_decompressor(int argc, char** argv, const Decompressor& decompressor) {
    const std::string does = "decompress each FILE, " + std::string(decompressor.stream) + ", in place";
    // Tells both paths of run_decompress, as only a run with a single name needs the current
    // directory.
    const std::string temp_file_note = "One FILE is decoded first into " + std::string(temp_file_name) +
                                       " in the current directory (not FILE's), which must be writable; each of "
                                       "several into a file of its own beside it, several at once.";
    const std::string_view usage[] = {"FILE..."};
    const HelpForm forms[] = {{"FILE...", does}};
    // Only a view: the string behind it must be a named local to outlive run_program.
    const std::string_view notes[] = {temp_file_note};
    const Program program{.name = decompressor.name, .usage = usage, .forms = forms, .notes = notes};
    return run_program(argc, argv, program, decompress_command(decompressor));
}

int run_encoder(int argc, char** argv, const Encoder& encoder) {
    const std::string does = "compress each FILE in place into " + std::string(encoder.result);
    const std::string_view usage[] = {"[--again] [--jobs N] FILE..."};
    // The limit and default repeat most_jobs and usable_processors() from run_encode's side by
    // hand, so they must change together.
    const HelpForm forms[] = {
        {"FILE...", does},
        {"--again FILE...", "compress each FILE even when it is already such a stream"},
        {"--jobs N FILE...", "compress up to N files at once (1 to 256; by default one for each processor the run "
                             "may use)"},
    };
    const Program program{.name = encoder.name, .usage = usage, .forms = forms};
    return run_program(argc, argv, program, encode_command(encoder));
}

}  // namespace kit

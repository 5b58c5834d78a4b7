#include "kvcut/kvcut_command.hpp"

#include "container/listing.hpp"
#include "util/arguments.hpp"
#include "util/console.hpp"
#include "util/input_files.hpp"
#include "util/program_options.hpp"
#include "util/whole_file_io.hpp"

#include <optional>
#include <string>

namespace kit {
namespace {

const std::string default_container = "ALL_ZMD.DAT";

}  // namespace

int run_kvcut(std::span<const std::string> args) {
    // Anything but one name would cut the default container by mistake and overwrite every piece made from it.
    std::optional<Arguments> arguments = split_arguments(args);
    if (arguments) arguments->names = expand_wildcards(std::move(arguments->names));
    if (!arguments || arguments->names.size() > 1) {
        print("usage: kvcut [CONTAINER]\n");
        return kvcut_usage;
    }
    const std::string& container = arguments->names.empty() ? default_container : arguments->names.front();
    try {
        InputFiles inputs;
        inputs.add(container);
        const FileData data = read_input_or_throw(container);
        print(listing_header);
        print(listing_rule);
        unsigned index = 0;
        for (auto piece = find_piece(data.span(), 0); piece; piece = find_piece(data.span(), piece->end())) {
            const std::string name = piece_name(index++);
            print(piece_line(*piece, name));
            // A piece that is the container under another name would destroy what is still to be cut.
            if (inputs.contains(name)) throw cannot_create_failure(name);
            // Straight from the data in memory: a piece is never copied.
            write_output_or_throw(name, data.span().subspan(piece->start, piece->length));
        }
        print(listing_rule);
    } catch (const Failure& failure) {
        report_caught(failure);
    }
    return kvcut_done;
}

}  // namespace kit

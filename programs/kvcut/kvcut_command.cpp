#include "kvcut/kvcut_command.hpp"

#include "container/listing.hpp"
#include "container/split.hpp"
#include "util/console.hpp"
#include "util/input_files.hpp"
#include "util/whole_file_io.hpp"

#include <string>

namespace kit {
namespace {

const std::string default_container = "ALL_ZMD.DAT";

int run_kvcut(const Arguments& arguments) {
    const std::string& container = arguments.names.empty() ? default_container : arguments.names.front();
    try {
        InputFiles inputs;
        inputs.add(container);
        const FileData data = read_input_or_throw(container, container_max_size);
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

}  // namespace

// Anything but one name would cut the default container by mistake and overwrite every piece made from it.
const Command kvcut_command{
    .syntax = {.most_names = 1, .expands_wildcards = true},
    .run = run_kvcut,
    .usage_status = kvcut_usage,
};

}  // namespace kit

/*
 * Reads the container whole, then finds, lists and writes one piece at a time, each search
 * starting at the end of the piece before. A Failure leaves the loop at once, so later pieces are
 * not written and the closing rule is not printed.
 */
#include "kvcut/kvcut_command.hpp"

#include "kvcut/listing.hpp"
#include "util/console.hpp"
#include "util/failure.hpp"

#include <string>

namespace kit {
namespace {

const std::string input_name = "ALL_ZMD.DAT";

}  // namespace

int run_kvcut() {
    try {
        const FileData data = read_input_or_throw(input_name);
        print(listing_header);
        print(listing_rule);
        unsigned index = 0;
        for (auto piece = find_piece(data.span(), 0); piece; piece = find_piece(data.span(), piece->end())) {
            const std::string name = piece_name(index++);
            print(piece_line(*piece, name));
            // Straight from the data in memory: a piece is never copied.
            write_output_or_throw(name, data.span().subspan(piece->start, piece->length));
        }
        print(listing_rule);
    } catch (const Failure& failure) {
        report_caught(failure);
    }
    return 0;
}

}  // namespace kit

#include "kvcut/kvcut_command.hpp"

#include "util/console.hpp"
#include "util/failure.hpp"

#include <cstdio>
#include <string_view>

namespace kit {
namespace {

const std::string input_name = "ALL_ZMD.DAT";
constexpr std::string_view header = "Size  Offset Name\n";
constexpr std::string_view rule = "-------------------------\n";

// BGM00.ZMD to BGM99.ZMD, then BGM100.ZMD and on.
std::string piece_name(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM%02d.ZMD", index);
    return name;
}

}  // namespace

std::string piece_line(const Piece& piece, const std::string& name) {
    // Unsigned, so that a piece of 2 GiB or more shows its true length.
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%5u 0x%04x ", piece.length, piece.start);
    return numbers + name + "\n";
}

int run_kvcut() {
    try {
        const FileData data = read_input_or_throw(input_name);
        print(header);
        print(rule);
        int index = 0;
        for (auto piece = find_piece(data.span(), 0); piece; piece = find_piece(data.span(), piece->end())) {
            const std::string name = piece_name(index++);
            print(piece_line(*piece, name));
            // Straight from the data in memory: a piece is never copied.
            write_output_or_throw(name, data.span().subspan(piece->start, piece->length));
        }
        print(rule);
    } catch (const Failure& failure) {
        report_caught(failure);
    }
    return 0;
}

}  // namespace kit

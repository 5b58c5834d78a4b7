/*
 * Builds a container from the numbered piece files of the current folder. An old container of the
 * same name gives the bytes in front of the first piece and the number of pieces expected, and the
 * files present must match that number exactly. The layout is worked out from the file sizes, then
 * each piece is read into its slot of one buffer and checked, and the whole is cut again before
 * anything is printed or written. A check that fails throws a Refusal, which run_kvjoin turns into
 * one line and the failed status.
 */
#include "kvjoin/kvjoin_command.hpp"

#include "join/part_file.hpp"
#include "join/publish.hpp"
#include "kvcut/listing.hpp"
#include "kvcut/split.hpp"
#include "kvjoin/pieces_present.hpp"
#include "util/os_error.hpp"
#include "util/program_options.hpp"
#include "util/read_file.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace kit {
namespace {

constexpr std::string_view usage_line = "usage: kvjoin [--pieces N] [NAME]";
constexpr std::string_view help =
    "usage: kvjoin [--pieces N] [NAME]\n"
    "Joins BGM00.ZMD, BGM01.ZMD, ... in the current directory into the container NAME (ALL_ZMD.DAT), the\n"
    "inverse of kvcut; --pieces N joins N pieces where the container held another number.\n"
    "See kvjoin(1).\n";

// The layout keeps starts and lengths in 32 bits, so the largest result is 4294967295 bytes.
constexpr std::uint64_t max_result_size = std::numeric_limits<std::uint32_t>::max();

struct Options {
    std::string container = "ALL_ZMD.DAT";
    std::optional<std::uint32_t> pieces;
};

std::optional<Options> parse_options(std::span<const std::string> args) {
    Options options;
    bool named = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A second --pieces, or one with no value after it, does not match here and falls to the
        // tests below.
        if (args[i] == "--pieces" && i + 1 < args.size() && !options.pieces) {
            options.pieces = parse_positive(args[++i]);
            if (!options.pieces) return std::nullopt;
        } else if (is_option(args[i]) || named) {
            return std::nullopt;
        } else {
            options.container = args[i];
            named = true;
        }
    }
    return options;
}

// A refusal or failure, reported on its line before anything is written.
struct Refusal {
    std::string name;
    std::string text;
};

// What the old container gives the new one: the bytes in front of its first piece, and its number of pieces.
struct OldContainer {
    std::optional<FileStatus> status;  // nothing when there is no container yet
    std::vector<std::uint8_t> prefix;
    unsigned pieces = 0;
};

OldContainer read_old_container(const std::string& name) {
    OldContainer old;
    FileStatus status;
    if (auto error = path_status(name, status)) {
        // A missing container is no failure: the empty status tells count_pieces that a new one is
        // being made.
        if (error == std::errc::no_such_file_or_directory) return old;
        throw Refusal{name, "cannot read: " + os_error_text(error)};
    }
    if (!status.regular) throw Refusal{name, "not a plain file"};
    FileData data;
    if (auto error = read_file(name, max_result_size, data)) {
        throw Refusal{name, "cannot read: " + os_error_text(error)};
    }
    old.status = status;
    const auto first = find_piece(data.span(), 0);
    // Without a signature the whole old file is prefix: 100 such bytes give a prefix of 100 and 0
    // pieces, and --pieces is then needed to join anything behind them.
    const auto prefix = data.span().first(first ? first->start : data.size);
    old.prefix.assign(prefix.begin(), prefix.end());
    for (auto piece = first; piece; piece = find_piece(data.span(), piece->end())) ++old.pieces;
    return old;
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// How many pieces to join, and that exactly the files of those pieces are there.
unsigned count_pieces(const Options& options, const OldContainer& old) {
    std::vector<unsigned> present;
    if (auto error = pieces_present(present)) throw Refusal{".", "cannot list the folder: " + os_error_text(error)};
    // --pieces wins over the old container's own number.
    unsigned count = options.pieces ? *options.pieces : old.pieces;
    if (!options.pieces && !old.status) {
        // A new container: the pieces run from BGM00.ZMD to the first gap.
        count = 0;
        while (count < present.size() && present[count] == count) ++count;
        // Files left over after the gap are refused, not dropped: with 0, 1 and 3 present the
        // count stops at 2, and piece 3 is reported as coming after the missing piece 2.
        if (count < present.size()) {
            throw Refusal{piece_name(present[count]), "comes after the missing " + piece_name(count)};
        }
    }
    // Zero must be dealt with here, since count - 1 below would wrap round.
    if (count == 0) {
        if (!present.empty()) {
            throw Refusal{piece_name(present[0]), "is beyond the 0 pieces of " + options.container +
                                                      " (--pieces N joins another number)"};
        }
        throw Refusal{options.container, "no pieces to join: " + piece_name(0) + " is missing"};
    }
    const std::string range = " (" + options.container + " takes " + piece_name(0) + " to " +
                              piece_name(count - 1) + ")";
    for (unsigned index = 0; index < count; ++index) {
        // A gap shows as a larger number in its place: with 0 and 2 present and a count of 3,
        // present[1] is 2, so piece 1 is missing.
        if (index >= present.size() || present[index] != index) throw Refusal{piece_name(index), "is missing" + range};
    }
    // The loop has shown that the first entries are 0 to count - 1, so present[count] is the first
    // file too many.
    if (present.size() > count) {
        throw Refusal{piece_name(present[count]), "is beyond the last piece" + range +
                                                      "; --pieces N joins another number"};
    }
    return count;
}

// Checks each piece's bytes in the result: a piece that kvcut would not cut back out of it is refused.
void check_piece(const std::string& name, std::span<const std::uint8_t> bytes) {
    const auto piece = find_piece(bytes, 0);
    if (!piece || piece->start != 0) throw Refusal{name, "does not begin with \"Lzs1\""};
    // A piece ends where the next signature starts, so a length short of the file is that
    // signature's offset: one at byte 64 is reported as 0x40.
    if (piece->length != bytes.size()) throw Refusal{name, "holds a second \"Lzs1\" at offset " + hex(piece->length)};
}

std::unique_ptr<std::uint8_t[]> allocate(std::size_t size, const std::string& container) {
    try {
        // The bytes start out unset; the prefix and the slots together must fill them all.
        return std::make_unique_for_overwrite<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        throw Refusal{container, "not enough memory for the result"};
    }
}

int join(const Options& options) {
    const OldContainer old = read_old_container(options.container);
    const unsigned count = count_pieces(options, old);

    std::vector<FileStatus> statuses(count);
    std::vector<Piece> layout(count);
    std::uint64_t size = old.prefix.size();
    for (unsigned index = 0; index < count; ++index) {
        const std::string name = piece_name(index);
        if (auto error = path_status(name, statuses[index])) {
            throw Refusal{name, "cannot read: " + os_error_text(error)};
        }
        if (!statuses[index].regular) throw Refusal{name, "not a plain file"};
        // Compares the files themselves, not their names: the result would otherwise replace one
        // of its own pieces.
        if (old.status && statuses[index].identity == old.status->identity) {
            throw Refusal{name, "is " + options.container + " itself"};
        }
        // Subtracting avoids a sum that could overflow, but needs size to be within the limit
        // already. With size at 4294967290 a piece of 5 bytes still fits and one of 6 is refused.
        if (statuses[index].size > max_result_size - size) {
            throw Refusal{options.container, "the result would be 4 GiB or larger"};
        }
        layout[index] = {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(statuses[index].size)};
        size += statuses[index].size;
    }

    // Each piece is read straight into its place, so the result is the only copy in memory.
    const auto bytes = allocate(static_cast<std::size_t>(size), options.container);
    const std::span<std::uint8_t> result(bytes.get(), static_cast<std::size_t>(size));
    std::copy(old.prefix.begin(), old.prefix.end(), result.begin());
    // Collected here and not printed line by line, so that a refusal at a later piece leaves no
    // half listing.
    std::string listing(listing_header);
    listing += listing_rule;
    for (unsigned index = 0; index < count; ++index) {
        const std::string name = piece_name(index);
        const auto slot = result.subspan(layout[index].start, layout[index].length);
        if (auto failure = read_part(name, statuses[index], slot)) throw Refusal{name, *failure};
        check_piece(name, slot);
        listing += piece_line(layout[index], name);
    }
    listing += listing_rule;

    // Cut again as kvcut cuts it, the result must give back exactly these pieces.
    std::vector<Piece> cut;
    for (auto piece = find_piece(result, 0); piece; piece = find_piece(result, piece->end())) cut.push_back(*piece);
    if (cut != layout) {
        throw Refusal{options.container, "the result does not cut into its pieces; nothing was written"};
    }

    return publish(listing, options.container, old.status, result) ? 0 : failed_status;
}

}  // namespace

int run_kvjoin(std::span<const std::string> args) {
    // Answered first, because parse_options has no case for help or version.
    if (auto answer = answer_help_or_version(args, help)) return *answer;
    const auto options = parse_options(args);
    if (!options) return usage_error(usage_line);
    try {
        return join(*options);
    } catch (const Refusal& refusal) {
        print_file_line(refusal.name, refusal.text);
        return failed_status;
    }
}

}  // namespace kit

#include "kvjoin/kvjoin_command.hpp"

#include "container/listing.hpp"
#include "container/signature_count.hpp"
#include "container/signature_scan.hpp"
#include "container/split.hpp"
#include "join/changed_part.hpp"
#include "join/joined_result.hpp"
#include "join/part_file.hpp"
#include "stream_form/stream_test.hpp"
#include "kvjoin/pieces_present.hpp"
#include "util/os_error.hpp"
#include "util/file_line.hpp"
#include "util/refusal.hpp"

#include <cstdio>
#include <optional>
#include <set>
#include <vector>

namespace kit {
namespace {

constexpr OptionRule option_rules[] = {
    {.name = "--new"},
    {.name = "--pieces", .value = OptionValue::count, .once = true},
    {.name = "--as-is", .value = OptionValue::text},
};

struct Options {
    std::string container;
    std::optional<std::uint32_t> pieces;
    bool make_new;
    std::set<std::string, std::less<>> as_is;  // pieces joined without their stream test
};

Options options_of(const Arguments& arguments) {
    return {
        .container = arguments.names.empty() ? "ALL_ZMD.DAT" : arguments.names.front(),
        .pieces = arguments.count("--pieces"),
        .make_new = arguments.given("--new"),
        .as_is = arguments.values("--as-is"),
    };
}

// What the old container gives the new one: the bytes in front of its first piece, and its pieces.
struct OldContainer {
    std::optional<FileStatus> status;  // as it was read; nothing when there is no container yet
    File held;  // open, and locked against other runs of the kit, until the new container replaces it
    std::vector<std::uint8_t> prefix;
    std::vector<std::uint64_t> starts;  // of its pieces, as kvcut would cut them

    [[nodiscard]] unsigned pieces() const { return static_cast<unsigned>(starts.size()); }
    // Where piece `index` lies in the old container, if it has one of that number.
    [[nodiscard]] std::optional<OldPart> piece(unsigned index) const {
        if (index >= starts.size()) return std::nullopt;
        const std::uint64_t end = index + 1 < starts.size() ? starts[index + 1] : status->size;
        return OldPart{&held, starts[index], end - starts[index]};
    }
};

// Reads the container that `seen` found at `name`, which must still be as it was then.
std::error_code read_old_container(const std::string& name, const FileStatus& seen, std::span<std::uint8_t> buffer,
                                   OldContainer& old) {
    std::error_code error;
    File file = File::open_to_replace(name, error);
    if (error) return error;
    FileStatus status;
    if ((error = file.status(status))) return error;
    if (!unchanged_since(seen, status)) return changed_meanwhile();
    if (status.size > container_max_size) return std::make_error_code(std::errc::file_too_large);
    SignatureCount count;
    if ((error = count_signatures(file, status.size, count))) return error;
    old.starts = std::move(count.starts);
    const auto append = [&](std::span<const std::uint8_t> block) {
        old.prefix.insert(old.prefix.end(), block.begin(), block.end());
    };
    if ((error = file.rewind())) return error;
    const std::uint64_t prefix_size = old.starts.empty() ? status.size : old.starts.front();
    if ((error = read_blocks(file, prefix_size, buffer, append))) return error;
    FileStatus after;
    if ((error = file.status(after))) return error;
    if (!unchanged_since(status, after)) return changed_meanwhile();
    old.status = status;
    old.held = std::move(file);
    return {};
}

// Reads the old container: its pieces are found as kvcut would cut them, and the bytes in front of the first one
// kept. One that does not exist is made only when asked for (--new), so that a typo in its name, or a folder of
// pieces without their container, never gives a new container that lacks the old one's bytes.
OldContainer old_container(const Options& options, std::span<std::uint8_t> buffer) {
    const std::string& name = options.container;
    OldContainer old;
    FileStatus status;
    if (auto error = path_status(name, status)) {
        if (error == std::errc::no_such_file_or_directory && options.make_new) return old;
        if (error == std::errc::no_such_file_or_directory) {
            throw Refusal{name, "no such container; kvjoin --new " + name + " makes a new one from the pieces"};
        }
        throw Refusal{name, cannot_read(error)};
    }
    if (options.make_new) throw Refusal{name, "exists already; kvjoin --new makes only new containers"};
    if (!status.regular) throw Refusal{name, "not a plain file"};
    if (auto error = read_old_container(name, status, buffer, old)) throw Refusal{name, cannot_read(error)};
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
    unsigned count = options.pieces ? *options.pieces : old.pieces();
    if (!options.pieces && !old.status) {
        // A new container: the pieces run from BGM00.ZMD to the first gap.
        count = 0;
        while (count < present.size() && present[count] == count) ++count;
        if (count < present.size()) {
            throw Refusal{piece_name(present[count]), "comes after the missing " + piece_name(count)};
        }
    }
    if (count == 0 && old.status) {
        // Most likely another kind of file: a table archive, say.
        throw Refusal{options.container, "holds no \"Lzs1\", so it is no container of pieces (a table archive is "
                                         "rebuilt by mljoin " + options.container +
                                         "); --pieces N joins N pieces after its bytes"};
    }
    if (count == 0) throw Refusal{options.container, "no pieces to join: " + piece_name(0) + " is missing"};
    const std::string range = " (" + options.container + " takes " + piece_name(0) + " to " +
                              piece_name(count - 1) + ")";
    for (unsigned index = 0; index < count; ++index) {
        if (index >= present.size() || present[index] != index) throw Refusal{piece_name(index), "is missing" + range};
    }
    if (present.size() > count && options.pieces) {
        throw Refusal{piece_name(present[count]), "is beyond the " + std::to_string(count) +
                                                      " pieces --pieces asks for" + range +
                                                      "; move it out of the folder, or ask for more pieces"};
    }
    if (present.size() > count) {
        throw Refusal{piece_name(present[count]), "is beyond the last piece" + range +
                                                      "; --pieces N joins another number"};
    }
    return count;
}

Refusal does_not_begin(const std::string& name) {
    return {name, "does not begin with \"Lzs1\"; recompress it with drenc " + name};
}

// Watches the signatures of the result as it is written: each piece must begin with one and hold no other, else
// the container would not cut into the same pieces.
class PieceCheck {
public:
    explicit PieceCheck(std::span<const Piece> layout) : layout_(layout) {}

    // The bytes of the result from its start on, piece `index` (of the name `name`) being the one they come from.
    void feed(std::span<const std::uint8_t> bytes, unsigned index, const std::string& name) {
        scan_.feed(bytes, [&](std::uint64_t position) {
            const Piece& piece = layout_[index];
            if (position < piece.start) {
                // Across the end of the part before, which the checks of single parts do not see.
                astray_ = true;
            } else if (position == piece.start) {
                begun_ = index;
            } else if (begun_ != index) {
                throw does_not_begin(name);
            } else {
                throw Refusal{name, "holds a second \"Lzs1\" at offset " + hex(static_cast<std::uint32_t>(position - piece.start))};
            }
        });
    }

    // After the last byte of piece `index`.
    void end_piece(unsigned index, const std::string& name) const {
        if (begun_ != index) throw does_not_begin(name);
    }

    // After the last piece: whether the result, cut again as kvcut cuts it, gives back exactly the pieces of the
    // layout. Every signature found is a piece's start, or it straddles the end of a part; and since "Lzs1" has no
    // border, none can straddle into a part that begins with it. So this holds once every piece passed its own
    // checks, and stays as the proof of it.
    [[nodiscard]] bool cuts_into_its_pieces() const { return !astray_; }

private:
    std::span<const Piece> layout_;
    SignatureScan scan_;
    std::optional<unsigned> begun_;  // the last piece found to begin with a signature
    bool astray_ = false;
};

int join(const Options& options) {
    BlockBuffer buffer;
    OldContainer old = old_container(options, buffer.span());
    const unsigned count = count_pieces(options, old);

    std::vector<FileStatus> statuses(count);
    std::vector<Piece> layout(count);
    std::uint64_t size = old.prefix.size();
    for (unsigned index = 0; index < count; ++index) {
        const std::string name = piece_name(index);
        if (auto error = path_status(name, statuses[index])) {
            throw Refusal{name, cannot_read(error)};
        }
        if (!statuses[index].regular) throw Refusal{name, "not a plain file"};
        if (old.status && statuses[index].identity == old.status->identity) {
            throw Refusal{name, "is " + options.container + " itself"};
        }
        if (statuses[index].size > container_max_size - size) {
            throw Refusal{options.container, "the result would be 4 GiB or larger"};
        }
        layout[index] = {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(statuses[index].size)};
        size += statuses[index].size;
    }

    // Each piece goes through the buffer, checked, straight into the result file: no copy of the whole is held, and
    // only a piece that changed is held whole, for its stream test.
    JoinedResult result(options.container, old.status);
    PartReader reader(buffer.span());
    std::vector<std::uint8_t> piece_bytes;
    PieceCheck check(layout);
    std::string listing(listing_header);
    listing += listing_rule;
    check.feed(old.prefix, 0, piece_name(0));
    result.write(old.prefix);
    for (unsigned index = 0; index < count; ++index) {
        const std::string name = piece_name(index);
        const bool tested = !options.as_is.contains(name);
        const auto take = [&](std::span<const std::uint8_t> block) {
            check.feed(block, index, name);
            result.write(block);
        };
        const PartRead read =
            reader.read(name, statuses[index], old.piece(index), take, tested ? &piece_bytes : nullptr);
        if (read.refusal) throw *read.refusal;
        if (read.old_error) throw Refusal{options.container, cannot_read(read.old_error)};
        check.end_piece(index, name);
        const Verdict verdict = read.changed && tested ? test_stream(piece_bytes, signed_form).verdict
                                                       : Verdict::clean;
        if (verdict != Verdict::clean) {
            throw Refusal{name, "is not a clean stream (" + std::string(verdict_name(verdict)) +
                                    "); recompress its content with drenc, or --as-is " + name + " joins it as it is"};
        }
        listing += piece_line(layout[index], name);
    }
    listing += listing_rule;
    if (!check.cuts_into_its_pieces()) {
        throw Refusal{options.container, "the result does not cut into its pieces; nothing was written"};
    }
    // A piece changed since its read would be missing from the container that replaces the one cut into it.
    for (unsigned index = 0; index < count; ++index) {
        if (auto changed = part_changed(piece_name(index), statuses[index])) throw *changed;
    }
    return result.publish(listing, &old.held) ? 0 : failed_status;
}

int run_kvjoin(const Arguments& arguments) {
    try {
        return join(options_of(arguments));
    } catch (const Refusal& refusal) {
        // A refusal or failure, reported on its line before anything is written.
        report(refusal);
        return failed_status;
    }
}

}  // namespace

const Command kvjoin_command{
    .syntax = {.options = option_rules, .most_names = 1},
    .run = run_kvjoin,
};

}  // namespace kit

// The least that testing every stream of a file can cost, the baseline of bench/run.py for kitinfo: read FILE
// whole into fresh memory, then decode each of its streams with the kit's decoder to nowhere: every piece of a
// container that begins with a signature, else every member of a table archive.
//
//   stream_floor FILE

#include "archive/table_walk.hpp"
#include "container/split.hpp"
#include "lzss/decode_lzss.hpp"
#include "lzss/memory_stream.hpp"
#include "stream_form/stream_form.hpp"
#include "util/read_file.hpp"

#include <cstdio>
#include <variant>

namespace {

class DiscardSink final : public kit::ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t>) override { return {}; }
};

// Decodes the stream of a file (a piece or member) in `form`, when it has a whole header.
void decode(std::span<const std::uint8_t> file, const kit::StreamForm& form) {
    if (file.size() < form.header_length()) return;
    const auto original_size = kit::read_original_size(form, file.first(form.header_length()));
    if (!original_size) return;
    const auto stream = file.subspan(form.header_length());
    kit::MemorySource source(stream);
    DiscardSink sink;
    (void)kit::decode_lzss(source, static_cast<std::uint32_t>(stream.size()), sink, *original_size, form.addressing);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: stream_floor FILE\n");
        return 1;
    }
    kit::FileData data;
    if (kit::read_file(argv[1], kit::container_max_size, data)) return 2;
    const auto bytes = data.span();
    auto piece = kit::find_piece(bytes, 0);
    if (piece && piece->start == 0) {
        for (; piece; piece = kit::find_piece(bytes, piece->end())) {
            decode(bytes.subspan(piece->start, piece->length), kit::signed_form);
        }
        return 0;
    }
    kit::TableWalk walk(bytes);
    for (auto step = walk.next(); const auto* member = std::get_if<kit::TableMember>(&step); step = walk.next()) {
        if (member->data) decode(*member->data, kit::size_prefixed_form);
    }
    return 0;
}

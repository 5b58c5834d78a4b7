// The least that testing every stream of a file can cost, the baseline of bench/run.py for kitinfo: read FILE
// whole into fresh memory, then decode each of its streams with the kit's decoder to nowhere: every piece of a
// container that begins with a signature, else every member of a table archive.
//
//   stream_floor FILE

#include "archive/table_walk.hpp"
#include "kvcut/split.hpp"
#include "lzss/decode_lzss.hpp"
#include "lzss/memory_stream.hpp"
#include "util/endian.hpp"
#include "util/read_file.hpp"

#include <cstdio>
#include <variant>

namespace {

class DiscardSink final : public kit::ByteSink {
public:
    std::error_code write(std::span<const std::uint8_t>) override { return {}; }
};

void decode(std::span<const std::uint8_t> stream, std::uint32_t original_size, kit::LzssAddressing addressing) {
    kit::MemorySource source(stream);
    DiscardSink sink;
    (void)kit::decode_lzss(source, static_cast<std::uint32_t>(stream.size()), sink, original_size, addressing);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: stream_floor FILE\n");
        return 1;
    }
    kit::FileData data;
    if (kit::read_file(argv[1], 0xFFFFFFFF, data)) return 2;
    const auto bytes = data.span();
    auto piece = kit::find_piece(bytes, 0);
    if (piece && piece->start == 0) {
        for (; piece; piece = kit::find_piece(bytes, piece->end())) {
            const auto whole = bytes.subspan(piece->start, piece->length);
            if (whole.size() >= 8) decode(whole.subspan(8), kit::load_be32(whole.data() + 4), kit::LzssAddressing::Absolute);
        }
        return 0;
    }
    kit::TableWalk walk(bytes);
    for (auto step = walk.next(); const auto* member = std::get_if<kit::TableMember>(&step); step = walk.next()) {
        if (member->data && member->data->size() >= 4) {
            decode(member->data->subspan(4), kit::load_le32(member->data->data()), kit::LzssAddressing::Relative);
        }
    }
    return 0;
}

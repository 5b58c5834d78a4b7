// Makes input files for the kit from data of its own, compressed by the kit's
// encoder:
//
//   make_samples --small DIR       a few small files to try the chain by hand
//   make_samples --bench DIR MIB   the inputs of bench/run.py, MIB MiB each
//
// Files of the same name in DIR are replaced.

#include "archive/table_layout.hpp"
#include "bench/sample_data.hpp"
#include "lzss/encode_lzss.hpp"
#include "stream_form/stream_form.hpp"
#include "util/endian.hpp"
#include "util/write_file.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace kit::bench {
namespace {

constexpr std::size_t mib = 1 << 20;

void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void append_le32(Bytes& out, std::size_t value) {
    out.resize(out.size() + 4);
    store_le32(out.data() + out.size() - 4, static_cast<std::uint32_t>(value));
}

bool holds_signature(std::span<const std::uint8_t> bytes) {
    return std::search(bytes.begin(), bytes.end(), stream_signature.begin(), stream_signature.end()) != bytes.end();
}

// The stream of `data` in `form`, behind its header.
Bytes in_form(const StreamForm& form, std::span<const std::uint8_t> data, std::span<const std::uint8_t> stream) {
    Bytes file;
    append(file, make_header(form, static_cast<std::uint32_t>(data.size())).span());
    append(file, stream);
    return file;
}

// The signature, the big-endian original size and the Absolute stream, as drext reads it. A stream that held
// the signature would be cut in two by kvcut, so such data is made again from the next seed.
Bytes signed_stream(DataKind kind, std::size_t size, std::uint64_t seed) {
    for (;; ++seed) {
        const Bytes data = make_data(kind, size, seed);
        Bytes stream = encode_lzss(data, signed_form.addressing);
        if (!holds_signature(stream)) return in_form(signed_form, data, stream);
    }
}

// The little-endian original size and the Relative stream, as mlext reads it.
Bytes size_prefixed_stream(std::span<const std::uint8_t> data) {
    return in_form(size_prefixed_form, data, encode_lzss(data, size_prefixed_form.addressing));
}

struct Member {
    std::string name;  // at most table_name_size bytes
    Bytes bytes;
};

// The table of names and start offsets, its terminator holding the end of the last member, then the members.
Bytes table_archive(const std::vector<Member>& members) {
    Bytes table;
    std::size_t offset = table_entry_size * (members.size() + 1);
    for (const Member& member : members) {
        table.insert(table.end(), member.name.begin(), member.name.end());
        table.resize(table.size() + table_name_size - member.name.size());
        append_le32(table, offset);
        offset += member.bytes.size();
    }
    table.resize(table.size() + table_name_size);
    append_le32(table, offset);
    for (const Member& member : members) append(table, member.bytes);
    return table;
}

// The delta-coded form of a noisy wave: each byte the step from the sample before.
Bytes delta_coded_wave(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Bytes steps(size);
    for (std::uint8_t& step : steps) step = static_cast<std::uint8_t>(random() % 7 - 3);
    if (size > 0) steps[0] = 0x80;
    return steps;
}

bool write(const std::filesystem::path& dir, const std::string& name, std::span<const std::uint8_t> bytes,
           const std::string& what) {
    if (write_file((dir / name).string(), bytes)) {
        std::printf("make_samples: cannot write %s\n", (dir / name).string().c_str());
        return false;
    }
    std::printf("%-12s %10zu bytes  %s\n", name.c_str(), bytes.size(), what.c_str());
    return true;
}

bool make_small(const std::filesystem::path& dir) {
    // Sixteen bytes before the first piece, which kvcut leaves out.
    Bytes container = {'Z', 'M', 'D', ' ', 'B', 'A', 'N', 'K', 0, 0, 0, 0, 3, 0, 0, 0};
    const std::size_t piece_sizes[] = {5120, 9000, 2048};
    for (std::size_t i = 0; i < std::size(piece_sizes); ++i) {
        append(container, signed_stream(DataKind::events, piece_sizes[i], 100 + i));
    }
    std::vector<Member> members = {
        {"SCENE00.LZ", size_prefixed_stream(make_data(DataKind::text, 6000, 200))},
        {"SCENE01.LZ", size_prefixed_stream(make_data(DataKind::text, 3000, 201))},
        {"CREDITS.TXT", make_data(DataKind::text, 300, 202)},
    };
    return write(dir, "ALL_ZMD.DAT", container, "container of 3 signed streams, for kvcut, then drext") &&
           write(dir, "SCRIPT.ARC", table_archive(members), "table archive of 3 members, for mlcut, then mlext") &&
           write(dir, "WAVE.DLT", delta_coded_wave(4096, 300), "delta-coded wave, for undelta");
}

// Files made from data of sizes between `smallest` and `largest` bytes, one after the other, until they
// hold `total` bytes together.
template <class Make>
std::vector<Bytes> make_until(std::size_t total, std::size_t smallest, std::size_t largest, Make make) {
    std::mt19937_64 random(total);
    std::vector<Bytes> made;
    for (std::size_t filled = 0; filled < total; filled += made.back().size()) {
        made.push_back(make(made.size(), smallest + random() % (largest - smallest + 1)));
    }
    return made;
}

bool make_bench(const std::filesystem::path& dir, std::size_t size) {
    // Pieces of 16 to 560 KiB, members of 8 to 232 KiB, before compression.
    const std::vector<Bytes> pieces = make_until(size, 16 << 10, 560 << 10, [](std::size_t i, std::size_t length) {
        return signed_stream(DataKind::mixed, length, 1000 + i);
    });
    Bytes container;
    for (const Bytes& piece : pieces) append(container, piece);
    std::vector<Bytes> streams = make_until(size, 8 << 10, 232 << 10, [](std::size_t i, std::size_t length) {
        return size_prefixed_stream(make_data(DataKind::mixed, length, 100000 + i));
    });
    std::vector<Member> members;
    for (Bytes& stream : streams) {
        char name[13];
        std::snprintf(name, sizeof name, "M%04zu.LZ", members.size());
        members.push_back({name, std::move(stream)});
    }
    const std::string piece_count = std::to_string(pieces.size());
    const std::string member_count = std::to_string(members.size());
    return write(dir, "ALL_ZMD.DAT", container, "container of " + piece_count + " signed streams, for kvcut") &&
           write(dir, "BENCH.ARC", table_archive(members),
                 "table archive of " + member_count + " size-prefixed streams, for mlcut") &&
           write(dir, "DELTA.DLT", delta_coded_wave(size, 2), "delta-coded wave, for undelta") &&
           write(dir, "SIGNED.ZMD", signed_stream(DataKind::mixed, size, 3), "one signed stream, for drext") &&
           write(dir, "PREFIXED.LZ", size_prefixed_stream(make_data(DataKind::mixed, size, 4)),
                 "one size-prefixed stream, for mlext");
}

int usage() {
    std::printf("usage: make_samples --small DIR\n       make_samples --bench DIR MIB\n");
    return 2;
}

}  // namespace
}  // namespace kit::bench

int main(int argc, char** argv) {
    using namespace kit::bench;
    const std::vector<std::string> args(argv, argv + argc);
    const bool small = args.size() == 3 && args[1] == "--small";
    const bool bench = args.size() == 4 && args[1] == "--bench" && std::atol(args[3].c_str()) > 0;
    if (!small && !bench) return usage();
    const std::filesystem::path dir = args[2];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::printf("make_samples: cannot make %s: %s\n", dir.string().c_str(), error.message().c_str());
        return 1;
    }
    if (small) return make_small(dir) ? 0 : 1;
    return make_bench(dir, static_cast<std::size_t>(std::atol(args[3].c_str())) * mib) ? 0 : 1;
}

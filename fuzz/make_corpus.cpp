// Writes the seed corpora of the fuzzers, one folder per fuzzer below the
// folder named on the command line: small inputs that reach every branch a
// fuzzer should start from. Run it after changing an input layout.
#include "lzss/encode_lzss.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Taking the left operand by value lets a chain of sums grow one temporary instead of copying the
// bytes so far at each step.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// Lowest byte first, whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00.
Bytes le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// One fuzzer's seed folder. Construction empties it, so seeds since renamed or dropped do not
// linger, but a second object for the same fuzzer would delete what the first one wrote.
class Corpus {
public:
    Corpus(const std::filesystem::path& root, const std::string& fuzzer) : folder_(root / fuzzer) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    void add(const std::string& name, const Bytes& bytes) const {
        std::ofstream file(folder_ / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers both
        // as well as the flush. Nothing here catches the exception: it ends the program with the
        // later seeds unwritten.
        if (!file.flush()) throw std::runtime_error("cannot write " + (folder_ / name).string());
    }

private:
    std::filesystem::path folder_;
};

// `data` as a stream of literals: a flag byte of ones before every eight.
Bytes literal_stream(const Bytes& data) {
    Bytes stream;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The last flag byte is all ones too, even when fewer than eight literals follow it. 40
        // bytes of data give 5 flag bytes and a stream of 45.
        if (i % 8 == 0) stream.push_back(0xFF);
        stream.push_back(data[i]);
    }
    return stream;
}

// Groups that mix literals and references of every length and reach.
Bytes mixed_stream() {
    Bytes stream;
    for (unsigned group = 0; group < 24; ++group) {
        // 0x55 in even groups and 0xAA in odd ones: four literals and four references by turns,
        // the literal first in even groups. A group takes 1 + 4 + 4 * 2 = 13 bytes, the whole
        // stream 312.
        const auto flags = static_cast<std::uint8_t>(0x55u << (group % 2));
        stream.push_back(flags);
        for (unsigned item = 0; item < 8; ++item) {
            if (flags >> item & 1) {
                stream.push_back(static_cast<std::uint8_t>('a' + (group + item) % 26));
            } else {
                const unsigned field = (group * 331 + item * 97) % 4096;
                stream.push_back(static_cast<std::uint8_t>(field));
                // The field's top four bits share this byte with the length code. Group 1, item 2
                // has field 525 (0x20D) and code 3, so it is stored as 0D 23.
                stream.push_back(static_cast<std::uint8_t>((field >> 4 & 0xF0) | (group + item) % 16));
            }
        }
    }
    return stream;
}

void lzss_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "decode_lzss_fuzzer");
    // control, amount, piece, write limit, original size, fixed groups before the stream
    auto header = [](unsigned control, std::uint8_t amount, std::uint8_t piece, std::uint32_t original,
                     std::uint8_t fixed_groups = 0) {
        // These nine bytes must match the layout that decode_lzss_fuzzer.cpp reads. The 2 sets a
        // write limit of 16 * 2^2 = 64 bytes, which counts only when bit 3 of control is set.
        return Bytes{static_cast<std::uint8_t>(control), amount, piece, 2} + le32(original) + Bytes{fixed_groups};
    };
    const Bytes literals = literal_stream(text("Every byte of the user's data, in order."));
    const Bytes mixed = mixed_stream();
    Bytes sample;
    for (int line = 0; line < 40; ++line) {
        sample = sample + text("line " + std::to_string(line) + ": data, in order.\n");
    }
    for (unsigned addressing : {0u, 1u}) {
        const std::string prefix = addressing ? "absolute_" : "relative_";
        corpus.add(prefix + "literals", header(addressing, 0, 0, 40) + literals);
        const auto mode = addressing ? kit::LzssAddressing::Absolute : kit::LzssAddressing::Relative;
        corpus.add(prefix + "encoded", header(addressing, 0, 0, static_cast<std::uint32_t>(sample.size())) +
                                           kit::encode_lzss(sample, mode));
        // The largest original size makes the end of the stream, not the size, stop the decoder.
        corpus.add(prefix + "mixed", header(addressing, 0, 0, 0xFFFFFFFF) + mixed);
        // Reads of at most 7 bytes cannot deliver a 13-byte group in one go.
        corpus.add(prefix + "mixed_split_reads", header(addressing, 0, 7, 0xFFFFFFFF) + mixed);
        // 307 of the 312 bytes count, which leaves the last group's third reference with one of
        // its two bytes.
        corpus.add(prefix + "size_falls_short", header(addressing | 2u, 5, 0, 0xFFFFFFFF) + mixed);
        // Claims 321 bytes where the source holds 312, so that a read error is a permitted result.
        corpus.add(prefix + "source_ends_early", header(addressing | 4u, 9, 0, 0xFFFFFFFF) + mixed);
        // The 96 literals alone are more than the 64 bytes the sink takes.
        corpus.add(prefix + "write_fails", header(addressing | 8u, 0, 0, 0xFFFFFFFF) + mixed);
        // The group starts below the original size of 1, but describes a literal and two
        // references, which is more than that one byte.
        corpus.add(prefix + "group_past_original_size", header(addressing, 0, 0, 1) + Bytes{0x01, 0x41, 0, 0, 0, 0});
        // Flag 0 announces a reference, but only one of its two bytes is there, so it must produce
        // nothing.
        corpus.add(prefix + "reference_cut_in_half", header(addressing, 0, 0, 100) + Bytes{0x00, 0x34});
        // Past the first 256 KiB of output.
        corpus.add(prefix + "past_the_output_buffer", header(addressing | 0xF0u, 0, 0, 0xFFFFFFFF, 49) + mixed);
        // 16 * 129^2 bytes: the first write, of 256 KiB, goes out; the second fails.
        Bytes second_write_fails = header(addressing | 0xF8u, 0, 0, 0xFFFFFFFF, 200) + mixed;
        // Replaces the 2 that header puts there: the limit becomes 266256 bytes, 4112 above 256
        // KiB.
        second_write_fails[3] = 129;
        corpus.add(prefix + "second_write_fails", second_write_fails);
    }
}

// A table entry: the name padded with zero bytes to 12, and the start offset.
Bytes entry(const std::string& name, std::uint32_t start) {
    Bytes field = text(name);
    // A name of 12 bytes fills the field and leaves no zero byte after it; a longer one would be
    // cut.
    field.resize(12);
    return field + le32(start);
}

void table_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "table_walk_fuzzer");
    // Three entries of 16 bytes put the data at 48. The entry with an empty name closes the table,
    // and its start is the end of the last member: "abc" is 48 to 51, "defg" 51 to 55.
    const Bytes two_members = entry("first.bin", 48) + entry("second.bin", 51) + entry("", 55) + text("abcdefg");
    corpus.add("two_members", two_members);
    corpus.add("twelve_byte_name", entry("abcdefghijkl", 32) + entry("", 33) + text("x"));
    // The 4 bytes left after the second entry are too few for another one, so the table runs out
    // without an empty name.
    corpus.add("no_terminator", entry("a", 0) + entry("b", 16) + text("tail"));
    corpus.add("member_past_the_end", entry("a", 32) + entry("", 999));
    // The file is 40 bytes long, so the member starts right at its end, while the next entry's
    // start, 33, lies below that.
    corpus.add("member_ends_below_its_start", entry("a", 40) + entry("", 33) + Bytes(8, 'z'));
    corpus.add("empty_member_at_the_end", entry("a", 32) + entry("", 32));
    corpus.add("first_byte_zero", entry("", 16));
    corpus.add("fifteen_bytes", Bytes(15, 'a'));
    // A whole name field, then only one byte of the start offset.
    corpus.add("thirteen_bytes", Bytes(13, 'a'));
}

void template_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "archive_template_fuzzer");
    // The table ends at 48 and the first member starts at 52, so "gap!" belongs to no member;
    // neither does "tail", from 59 on.
    corpus.add("two_members_gap_and_tail",
               entry("A", 52) + entry("B.BIN", 55) + entry("", 59) + text("gap!abcdefgtail"));
    corpus.add("members_out_of_order", entry("A", 49) + entry("B", 48) + entry("", 50) + text("xy"));
    // The member covers bytes 16 to 32, which are the closing entry of the table itself.
    corpus.add("member_inside_the_table", entry("A", 16) + entry("", 32) + text("xy"));
}

void split_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "split_fuzzer");
    const Bytes lzs1 = text("Lzs1");
    // Pieces start at 12, 36 and 49, each running to the next signature and the last to the end of
    // the file at 56.
    corpus.add("three_pieces", text("header bytes") + lzs1 + Bytes(20, 1) + lzs1 + Bytes(9, 2) + lzs1 + text("end"));
    corpus.add("signature_first", lzs1 + text("piece"));
    corpus.add("two_signatures_in_a_row", lzs1 + lzs1);
    // The last three bytes could begin a signature, but the fourth would lie past the end.
    corpus.add("partial_signature_at_the_end", lzs1 + text("xLzs"));
    corpus.add("almost_signatures", text("LLzs Lz1 Lzs2 lzs1"));
    corpus.add("no_signature", text("no piece here"));
}

// A control header (see encode_lzss_fuzzer.cpp), the pattern "Lzs1", then the input.
Bytes encode_seed(std::uint8_t control, const Bytes& input) { return Bytes{control, 'L', 'z', 's', '1'} + input; }

void encode_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "encode_lzss_fuzzer");
    corpus.add("text_relative", encode_seed(0, text("the gate, the gate, the castle gate")));
    corpus.add("zeros_and_runs_absolute", encode_seed(1, Bytes(40, 0) + text("aaaaaaaaaaaaaaaaaaaaaaaaaaab")));
    // Control 0xC2 asks for the pattern search with a lead of 3 bytes, "Lzs". With the zeros
    // covered by 18-byte references, the first group is a literal, three references, two literals
    // and two references: flag byte 0x31, which is '1' and would complete the pattern.
    corpus.add("signature_after_lzs", encode_seed(0xC2, text("A") + Bytes(54, 0) + text("BC") + Bytes(36, 0)));
    // The zeros fit one 18-byte reference, so the signature's four letters can stand as literals
    // in the first group with no flag byte between them.
    corpus.add("signature_in_one_group", encode_seed(3, text("Q") + Bytes(18, 0) + text("Lzs1R")));
    // With nothing earlier to refer to, the four letters have to be literals side by side in one
    // group. The fuzzer accepts that no stream is found.
    corpus.add("no_stream_avoids_it", encode_seed(2, text("Lzs1")));
}

void optimal_parse_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "optimal_parse_fuzzer");
    // Across block ends: a period, zeros after noise, and one byte over and over, on 1, 2 and 3 threads.
    Bytes period;
    for (std::size_t k = 0; k < 8200; ++k) period.push_back(static_cast<std::uint8_t>("castle gate"[k % 11]));
    corpus.add("period_relative", Bytes{4} + period);
    Bytes noise_then_zeros;
    // The cast keeps bits 24 to 31 of the product, so the bytes are the same for a 32-bit and a
    // 64-bit size_t; k = 1 gives 0x9E.
    for (std::size_t k = 0; k < 4200; ++k) noise_then_zeros.push_back(static_cast<std::uint8_t>(k * 2654435761u >> 24));
    noise_then_zeros.resize(8200, 0);
    corpus.add("noise_then_zeros_absolute", Bytes{3} + noise_then_zeros);
    corpus.add("run_absolute", Bytes{1} + Bytes(4200, 'A'));
}

void utf8_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "utf8_fuzzer");
    corpus.add("ascii", text("BGM00.ZMD"));
    corpus.add("every_length", text("a\xC3\xBA\xE2\x82\xAC\xF0\x9F\x8E\xB5"));
    // Zero written in two bytes and '/' in three, where one byte each is enough.
    corpus.add("overlong", text("\xC0\x80\xE0\x80\xAF"));
    // These bytes spell U+D800, the first surrogate, which UTF-8 does not allow.
    corpus.add("surrogate", text("\xED\xA0\x80"));
    // These spell 0x110000, one past the last code point, U+10FFFF.
    corpus.add("above_the_last_code_point", text("\xF4\x90\x80\x80"));
    corpus.add("cut_short", text("ok\xE2\x82"));
    corpus.add("stray_continuation", text("\x80\xBF"));
}

Bytes be32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Files of every form kitinfo tells, each with a stream that tests clean, and a few that do not.
void kitinfo_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "kitinfo_fuzzer");
    Bytes data;
    // The five letters repeat for 60 bytes, then all move up by one, so the 300 bytes hold both
    // repeats and changes.
    for (int i = 0; i < 300; ++i) data.push_back(static_cast<std::uint8_t>("abcab"[i % 5] + i / 60));
    const Bytes absolute = kit::encode_lzss(data, kit::LzssAddressing::Absolute);
    const Bytes relative = kit::encode_lzss(data, kit::LzssAddressing::Relative);
    // The form fixes byte order and addressing together: big-endian size with absolute references
    // here, little-endian with relative ones in the prefixed stream below.
    const Bytes signed_stream = text("Lzs1") + be32(300) + absolute;
    const Bytes prefixed = le32(300) + relative;
    corpus.add("signed_stream", signed_stream);
    corpus.add("size_prefixed_stream", prefixed);
    // The second piece states 301 bytes, but its stream makes only 300.
    corpus.add("container_with_a_prefix", text("BANK") + signed_stream + text("Lzs1") + be32(301) + absolute);
    Bytes padded = prefixed;
    padded.resize(2048);
    corpus.add("padded_stream", padded);
    // Three table entries of 16 bytes come before the first member.
    const auto member_start = static_cast<std::uint32_t>(48);
    const auto second_start = static_cast<std::uint32_t>(member_start + prefixed.size());
    corpus.add("table_archive", entry("A.LZ", member_start) + entry("B.ZMD", second_start) +
                                    entry("", static_cast<std::uint32_t>(second_start + signed_stream.size())) +
                                    prefixed + signed_stream);
    corpus.add("records", le32(3) + Bytes(12, 0));
    // The second item is a reference with one of its two bytes, and the output is far short of the
    // stated 100.
    corpus.add("cut_item", text("Lzs1") + be32(100) + Bytes{0x01, 'A', 0x00});
}

// kitunpack's manifests: a container's, an archive's with a part of a substitute name and a key of no use, and
// one of a schema newer than the reader's.
void manifest_seeds(const std::filesystem::path& root) {
    Corpus corpus(root, "manifest_reader_fuzzer");
    const std::string checksum = "\"0123456789abcdef0123456789abcdef\"";
    const auto part = [&](const std::string& file, const std::string& form, int offset, int length) {
        return "{\"name_bytes\": \"41\", \"file\": \"" + file + "\", \"form\": \"" + form +
               "\", \"offset\": " + std::to_string(offset) + ", \"length\": " + std::to_string(length) +
               ", \"stored_checksum\": " + checksum + ", \"padding\": 0, \"pad_to\": 1, \"decoded_size\": " +
               std::to_string(length) + ", \"decoded_checksum\": " + checksum + "}";
    };
    // extra goes in front of the "form" key, so it must be empty or end with a comma; otherwise
    // the text is not valid JSON.
    const auto manifest = [&](int schema, const std::string& form, const std::string& extra,
                              const std::string& parts) {
        return text("{\"schema\": " + std::to_string(schema) + ", \"kit\": \"gamedata-kit 1.0.0\", " +
                    "\"source\": {\"size\": 100, \"checksum\": " + checksum + ", \"name_bytes\": \"41\"}, " +
                    extra + "\"form\": \"" + form + "\", \"parts\": [" + parts + "]}");
    };
    // The parts join up and end at the source's size: 16 + 40 = 56 and 56 + 44 = 100.
    corpus.add("container", manifest(1, "container", "",
                                      part("BGM00.ZMD", "raw", 16, 40) + ", " + part("BGM01.ZMD", "raw", 56, 44)));
    // The second part is empty and starts where the first one ends, at 58.
    corpus.add("archive", manifest(1, "table-archive",
                                   "\"comment\": {\"size\": 90, \"checksum\": " + checksum + "}, ",
                                   part("A.BIN", "raw", 48, 10) + ", " + part("A~2.BIN", "raw", 58, 0)));
    corpus.add("newer_schema", manifest(2, "signed-stream", "", part("X", "raw", 0, 100)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_corpus FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Each call fills a folder of its own, so their order does not matter.
    lzss_seeds(root);
    encode_seeds(root);
    optimal_parse_seeds(root);
    split_seeds(root);
    table_seeds(root);
    template_seeds(root);
    utf8_seeds(root);
    kitinfo_seeds(root);
    manifest_seeds(root);
    return 0;
}

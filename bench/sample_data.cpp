/*
 * Generates reproducible synthetic data of several kinds from a seed, and measures how an LZSS
 * stream divides into literals and references. One random generator is passed by reference through
 * all the append functions, so every draw affects what follows: adding, removing or reordering a
 * draw changes the samples. Those functions append whole units until the buffer reaches `end` and
 * may run past it; make_data cuts off the excess. The stream measurement is separate and needs
 * just the finished stream.
 */
#include "bench/sample_data.hpp"

#include <random>
#include <string>
#include <string_view>

namespace kit::bench {
namespace {

using Random = std::mt19937_64;

// Gives 0 to count - 1; count must not be zero.
std::size_t below(Random& random, std::size_t count) { return static_cast<std::size_t>(random() % count); }

// Small numbers far more often than large ones, as the common words and motifs of a game recur. Made from the
// bits themselves, since the standard distributions differ between libraries and so would the samples.
std::size_t skewed(Random& random, std::size_t count) {
    // The top 53 bits fill a double's precision exactly, giving a value from 0 up to but not
    // including 1, so the index stays below count. Cubing pulls it down: a draw of 0.5 among 800
    // words gives index 100, so half of all draws fall on the first 100.
    const double unit = static_cast<double>(random() >> 11) * 0x1.0p-53;
    return static_cast<std::size_t>(static_cast<double>(count) * unit * unit * unit);
}

std::uint8_t byte(std::size_t value) { return static_cast<std::uint8_t>(value); }

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// One to three syllables. Each begins with a lowercase ASCII letter, which the capitalising of
// sentences and speakers relies on.
std::string make_word(Random& random) {
    static constexpr std::string_view syllables[] = {"ka", "ri", "to", "ne", "sa", "mi", "ru", "lo",
                                                     "an", "el", "or", "is", "va", "de", "shi", "qu"};
    std::string word;
    for (std::size_t count = 1 + below(random, 3); count > 0; --count) word += syllables[below(random, 16)];
    return word;
}

std::string make_sentence(Random& random, const std::vector<std::string>& words) {
    static constexpr std::string_view endings[] = {". ", ". ", "? ", "! ", "... "};
    std::string sentence;
    for (std::size_t length = 3 + below(random, 10), i = 0; i < length; ++i) {
        std::string word = words[skewed(random, words.size())];
        if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        sentence += word;
        if (i + 1 < length) sentence += below(random, 12) == 0 ? ", " : " ";
    }
    return sentence += endings[below(random, std::size(endings))];
}

// Words, speakers and stock sentences are drawn anew in each call, so two text sections of mixed
// data have different vocabularies.
void append_text(Bytes& out, std::size_t end, Random& random) {
    std::vector<std::string> words(800);
    for (std::string& word : words) word = make_word(random);
    std::vector<std::string> speakers(10);
    for (std::string& speaker : speakers) {
        speaker = make_word(random);
        speaker[0] = static_cast<char>(speaker[0] - 'a' + 'A');
    }
    // The greetings, answers and system lines that every script repeats.
    std::vector<std::string> stock(60);
    for (std::string& sentence : stock) sentence = make_sentence(random, words);
    while (out.size() < end) {
        append(out, speakers[skewed(random, speakers.size())]);
        append(out, ": ");
        for (std::size_t sentences = 1 + below(random, 3); sentences > 0; --sentences) {
            // About a third of the sentences come from the stock, which gives the encoder long
            // repeats; the others share single words.
            append(out, below(random, 3) == 0 ? stock[skewed(random, stock.size())] : make_sentence(random, words));
        }
        // Every sentence ending closes with a space, and this turns the last one into the line
        // break.
        out.back() = '\n';
    }
}

// Note events of four bytes: the ticks since the last event, the command and channel, the note, the velocity.
void append_events(Bytes& out, std::size_t end, Random& random) {
    struct Note {
        std::uint8_t ticks, pitch, velocity;
    };
    static constexpr std::uint8_t ticks[] = {0, 6, 12, 12, 24, 24, 48, 96};
    static constexpr std::uint8_t velocities[] = {64, 80, 100, 100, 127};
    std::vector<std::vector<Note>> motifs(32);
    for (std::vector<Note>& motif : motifs) {
        motif.resize(4 + below(random, 13));
        for (Note& note : motif) {
            note = {ticks[below(random, std::size(ticks))], byte(48 + below(random, 24)),
                    velocities[below(random, std::size(velocities))]};
        }
    }
    // One channel for the whole call, so the command byte is the same in all its notes.
    const std::size_t channel = below(random, 16);
    while (out.size() < end) {
        const std::vector<Note>& motif = motifs[skewed(random, motifs.size())];
        // About 70% of the motifs are played untransposed and so repeat earlier bytes exactly. The
        // highest pitch is 71 + 11 = 82, within the seven bits of a MIDI note number.
        const std::size_t transpose = below(random, 10) < 7 ? 0 : below(random, 12);
        for (std::size_t repeat = 1 + below(random, 3); repeat > 0; --repeat) {
            for (const Note& note : motif) {
                // One note in 24 on average gets a random velocity, which breaks up otherwise
                // exact repeats.
                const std::uint8_t velocity = below(random, 24) == 0 ? byte(1 + below(random, 127)) : note.velocity;
                out.insert(out.end(), {note.ticks, byte(0x90 | channel), byte(note.pitch + transpose), velocity});
            }
        }
        if (below(random, 6) == 0) {
            // A controller change: volume, pan or expression.
            out.insert(out.end(), {0, byte(0xB0 | channel), byte(7 + 3 * below(random, 3)), byte(below(random, 128))});
        }
    }
}

void append_runs(Bytes& out, std::size_t end, Random& random) {
    while (out.size() < end) {
        // From 16 to 4111 bytes, half of the runs shorter than 528; the one to eight random bytes
        // after each keep neighbouring runs apart.
        const std::size_t length = 16 + skewed(random, 4096);
        out.insert(out.end(), length, byte(random()));
        for (std::size_t count = 1 + below(random, 8); count > 0; --count) out.push_back(byte(random()));
    }
}

void append_incompressible(Bytes& out, std::size_t end, Random& random) {
    while (out.size() < end) out.push_back(byte(random()));
}

// Records of 16 bytes: a running number, a type, flags, a value and a tag, little-endian.
void append_records(Bytes& out, std::size_t end, Random& random) {
    static constexpr std::string_view tags[] = {"NPC\0", "ITEM", "MAP\0", "SE\0\0", "\0\0\0\0"};
    // The number rises by one from a random start, so neighbouring records differ mainly in its
    // lowest byte.
    for (std::uint32_t id = static_cast<std::uint32_t>(below(random, 5000)); out.size() < end; ++id) {
        // At most 9990, which fits the two bytes written for it.
        const std::size_t value = 10 * below(random, 1000);
        out.insert(out.end(), {byte(id), byte(id >> 8), byte(id >> 16), byte(id >> 24), byte(1 + below(random, 6)), 0,
                               byte(below(random, 4) << 4), 0, byte(value), byte(value >> 8), 0, 0});
        append(out, tags[skewed(random, std::size(tags))]);
    }
}

// Sections of every kind, in shares that make a stream of about 0.42 of the data, four fifths of whose bytes
// come from references of nine bytes on average, as game data usually does.
void append_mixed(Bytes& out, std::size_t end, Random& random) {
    while (out.size() < end) {
        // Capped at `end`, though the section may still overrun by part of a unit; the next one
        // starts from the size actually reached.
        const std::size_t section_end = std::min(end, out.size() + 2048 + skewed(random, 64 * 1024));
        const std::size_t pick = below(random, 100);
        // The limits are cumulative: of 100 sections, about 50 are events, 12 text, 13 records, 10
        // runs and 15 incompressible.
        if (pick < 50) {
            append_events(out, section_end, random);
        } else if (pick < 62) {
            append_text(out, section_end, random);
        } else if (pick < 75) {
            append_records(out, section_end, random);
        } else if (pick < 85) {
            append_runs(out, section_end, random);
        } else {
            append_incompressible(out, section_end, random);
        }
    }
}

void append_kind(DataKind kind, Bytes& out, std::size_t end, Random& random) {
    switch (kind) {
        case DataKind::text: return append_text(out, end, random);
        case DataKind::events: return append_events(out, end, random);
        case DataKind::runs: return append_runs(out, end, random);
        case DataKind::incompressible: return append_incompressible(out, end, random);
        case DataKind::mixed: return append_mixed(out, end, random);
    }
}

}  // namespace

const char* kind_name(DataKind kind) {
    switch (kind) {
        case DataKind::text: return "text";
        case DataKind::events: return "events";
        case DataKind::runs: return "runs";
        case DataKind::incompressible: return "incompressible";
        case DataKind::mixed: return "mixed";
    }
    return "";
}

Bytes make_data(DataKind kind, std::size_t size, std::uint64_t seed) {
    Random random(seed);
    Bytes out;
    // The margin holds what a generator may write past `size`, at most a little over 4 KiB for a
    // run, so the buffer need not grow on the way.
    out.reserve(size + 64 * 1024);
    append_kind(kind, out, size, random);
    // Cuts and never pads, since each generator stops only once `size` is reached.
    out.resize(size);
    return out;
}

// A share of the decoded bytes, not of the items: two literals and one reference of 8 bytes give
// 0.8.
double StreamShape::reference_share() const {
    const std::uint64_t total = literals + referenced_bytes;
    return total == 0 ? 0.0 : static_cast<double>(referenced_bytes) / static_cast<double>(total);
}

double StreamShape::mean_reference() const {
    return references == 0 ? 0.0 : static_cast<double>(referenced_bytes) / static_cast<double>(references);
}

// Walks the items without decoding them. `stream` must begin at its first flag byte, with no
// header before it. Only lengths are read, never positions, so both addressings are measured
// alike.
StreamShape stream_shape(std::span<const std::uint8_t> stream) {
    StreamShape shape;
    std::size_t at = 0;
    while (at < stream.size()) {
        unsigned flags = stream[at++];
        for (int item = 0; item < 8 && at < stream.size(); ++item, flags >>= 1) {
            if (flags & 1) {
                ++shape.literals;
                ++at;
            } else if (at + 1 < stream.size()) {
                ++shape.references;
                // The low four bits hold the length less 3: a second byte of 0x25 stands for 5 + 3
                // = 8 bytes.
                shape.referenced_bytes += (stream[at + 1] & 0x0Fu) + 3;
                at += 2;
            } else {
                // A single byte left over cannot be a reference, so the walk ends without counting
                // it.
                at = stream.size();
            }
        }
    }
    return shape;
}

}  // namespace kit::bench

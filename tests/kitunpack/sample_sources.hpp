#pragma once

#include "tests/kitunpack/unpacked_folder.hpp"
#include "tests/support/literal_stream.hpp"

#include <string>

namespace kit::test {

// The sources that kitunpack takes apart and kitrepack puts back in the tests of both: one of every form, and the
// awkward cases of each.

// A container behind a prefix of its own: a clean piece, one padded to a sector and one that is no clean stream.
inline const ExpectedSource container{SourceForm::container,
                               "ALL_ZMD.DAT",
                               std::string("ZMD BANK\0\0\0\3", 12),
                               {signed_part("BGM00.ZMD", game_text(300)),
                                padded(signed_part("BGM01.ZMD", game_text(1000))),
                                raw_part("BGM02.ZMD", "Lzs1" + be32(100) + literal_stream("cut"))},
                               ""};

// Every kind of member: streams of both forms and plain ones, names that come twice or differ only in case, an
// empty member, names of 12 bytes, not ASCII and not UTF-8; a gap after the table and a tail.
// Where the file system ignores case (Windows), A.BIN takes the name a.bin has, and its substitute the one the
// second a.bin would take.
inline constexpr bool case_ignored =
#ifdef _WIN32
    true;
#else
    false;
#endif
inline ExpectedPart case_twin() { return raw_part("A.BIN", "PLAIN", case_ignored ? "A~2.BIN" : "A.BIN"); }
inline const std::string second_a = case_ignored ? "a~3.bin" : "a~2.bin";
inline const ExpectedSource archive = archive_source(
    "SCRIPT.ARC",
    {size_prefixed_part("SCENE00.LZ", game_text(500)), signed_part("VOICE.ZMD", game_text(200)),
     raw_part("a.bin", "plain"), case_twin(), raw_part("a.bin", "again", second_a), raw_part("EMPTY", ""),
     raw_part("TWELVEBYTES1", "12"), raw_part("\xE6\x9B\xB2.txt", "utf8"), raw_part("bad\xFF", "x", "bad_~2")},
    "GAP!", "TAIL");
inline std::string archive_lines() {
    const std::string twin = case_ignored ? "SCRIPT.ARC: member A.BIN is in the file A~2.BIN\n" : "";
    return twin + "SCRIPT.ARC: member a.bin is in the file " + second_a + "\n" +
           "SCRIPT.ARC: member bad\xFF is in the file bad_~2\n" +
           "SCRIPT.ARC: unpacked into SCRIPT.ARC.d: 9 parts, 2 decoded\n";
}

inline const ExpectedSource signed_file{SourceForm::signed_stream, "BGM07.ZMD", "",
                                 {signed_part("BGM07.ZMD", game_text(700))}, ""};
// A stream file of the manifest's name, which its one part cannot take.
inline const ExpectedSource manifest_named{SourceForm::signed_stream, "kit-manifest.json", "",
                                    {signed_part("kit-manifest.json", "{}", "kit-manifest~2.json")}, ""};
inline const ExpectedSource size_prefixed_file{SourceForm::size_prefixed_stream, "SCENE.LZ", "",
                                        {padded(size_prefixed_part("SCENE.LZ", game_text(900)))}, ""};

// The name kvcut gives a container's piece `index`.
inline std::string piece_name(unsigned index) { return (index < 10 ? "BGM0" : "BGM") + std::to_string(index) + ".ZMD"; }

// 101 pieces, the last one BGM100.ZMD.
inline ExpectedSource many_pieces() {
    ExpectedSource source{SourceForm::container, "ALL_ZMD.DAT", "", {}, ""};
    for (unsigned index = 0; index < 101; ++index) {
        source.parts.push_back(signed_part(piece_name(index), "piece " + std::to_string(index)));
    }
    return source;
}

}  // namespace kit::test

#pragma once

// What the tests of files changed under a run and of runs on one file share: the fault shim's settings for a
// change, and what the replacing programs make of a file.
#include "stream_form/stream_form.hpp"
#include "tests/reliability/fixtures.hpp"
#include "tests/support/literal_stream.hpp"
#include "tests/support/shortest_file.hpp"

#include <string>
#include <vector>

namespace kit::test {

// The settings that make `action` happen to `target` just before the call `call` on the file whose name starts
// with `file`, once `after` such calls have gone through.
inline std::vector<std::string> change(const std::string& call, const std::string& file, const std::string& action,
                                       const std::string& target, int after = 0) {
    return {"LD_PRELOAD=" KIT_FAULT_SHIM,     "ASAN_OPTIONS=verify_asan_link_order=0",
            "KIT_CHANGE_CALL=" + call,         "KIT_CHANGE_FILE=" + file,
            "KIT_CHANGE_ACTION=" + action,     "KIT_CHANGE_TARGET=" + target,
            "KIT_CHANGE_SOURCE=other",         "KIT_CHANGE_AFTER=" + std::to_string(after)};
}

// The line mlenc or drenc prints for the file x that holds `bytes`.
inline std::string encoder_report(const StreamForm& form, const std::string& bytes) {
    return "x: " + std::to_string(bytes.size()) + " -> " + std::to_string(shortest_file(form, bytes).size()) + "\n";
}

// What endelta makes of `bytes`, which undelta turns back into them.
inline std::string delta_coded(std::string bytes) {
    for (std::size_t i = bytes.size(); i-- > 1;) bytes[i] = static_cast<char>(bytes[i] - bytes[i - 1]);
    return bytes;
}

// What the joiners join in the tests: two pieces and their container, two members and their archive.
// BGM00.ZMD as the container holds it, BGM01.ZMD changed: a clean stream, as a changed piece must be.
inline const FileTree kvjoin_files = {{"ALL_ZMD.DAT", "Lzs1aaaLzs1old"},
                                      {"BGM00.ZMD", "Lzs1aaa"},
                                      {"BGM01.ZMD", "Lzs1" + be32(1) + literal_stream("b")}};
inline const FileTree mljoin_files = {
    {"arc", table_archive({{"A", 0x30}, {"B.BIN", 0x33}}, 0x37, "abcdefg")}, {"A", "abc"}, {"B.BIN", "defg"}};

}  // namespace kit::test

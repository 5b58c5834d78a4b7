#pragma once

#include "tests/support/case.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// One run of one of the kit's programs.
struct ReliabilityCase {
    std::string program;
    ProgramCase run;
};

// "program_casename", for INSTANTIATE_TEST_SUITE_P.
std::string reliability_case_name(const testing::TestParamInfo<ReliabilityCase>& info);
void PrintTo(const ReliabilityCase& test_case, std::ostream* stream);

// Inputs of the decompressors, made by the kit's own encoder, or as literals only, which takes no time to make
// however large the content.
enum class Coding { encoded, literals };
std::string mlext_input(std::string_view content, Coding coding = Coding::encoded);
std::string drext_input(std::string_view content, Coding coding = Coding::encoded);

// What mlext or drext prints for `name`, up to and including the original size.
std::string decompress_report(std::string_view program, std::string_view name, std::size_t compressed,
                              std::uint32_t original);
std::string decompress_banner(std::string_view program);
inline const std::string complete = "\ncomplete.\n";

// kvcut's listing: its header, one line for a piece, its closing rule.
inline const std::string kvcut_header = "Size  Offset Name\n-------------------------\n";
inline const std::string kvcut_rule = "-------------------------\n";
std::string kvcut_line(std::size_t length, std::size_t start, std::string_view name);

// A table archive: `names` with the start offsets of their members, then the terminator's (the end of the last
// member), then `data`.
std::string table_archive(std::initializer_list<std::pair<std::string_view, std::uint32_t>> entries,
                          std::uint32_t end, std::string_view data);
// mlcut's two lines (and the empty one) for the member whose entry is `index`.
std::string mlcut_member(std::size_t index, std::uint32_t start, std::uint32_t end, std::string_view name);

// undelta's reports in Shift_JIS, up to the name: the input cannot be opened, the output cannot be written.
inline const std::string undelta_no_file = bytes({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xAA, 0x91,
                                                  0xB6, 0x8D, 0xDD, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1}) +
                                           " (";
inline const std::string undelta_cannot_write =
    bytes({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xC9, 0x8F, 0x91, 0x82, 0xAB, 0x8D,
           0x9E, 0x82, 0xDF, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, 0x82, 0xC5, 0x82, 0xB5, 0x82, 0xBD}) +
    " (";

// Text that the encoder compresses well, `size` bytes of it.
std::string sample_text(std::size_t size);

#ifdef KIT_FAULT_SHIM
// The settings that preload the fault shim and make `call` on the file whose name starts with `file` do `action`
// after `after` such calls went through.
std::vector<std::string> fault(const std::string& call, const std::string& file, const std::string& action = "fail",
                               int after = 0);
#endif

}  // namespace kit::test

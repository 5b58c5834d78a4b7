// undelta's reports are Shift_JIS: on Windows the file name they carry is too, whenever it can be, so that a
// Japanese console shows the whole line right.
#include "tests/support/case.hpp"
#include "tests/support/program_texts.hpp"

#include <gtest/gtest.h>

namespace kit::test {
namespace {

const std::string kana = "\xE3\x82\xA2\xE3\x82\xA4";  // U+30A2 U+30A4
const std::string kana_932 = "\x83\x41\x83\x43";
const std::string e_acute = "\xC3\xA9";  // code page 932 has no é; its best fit would be a plain e
const std::string music = "\xF0\x9F\x8E\xB5";  // U+1F3B5, beyond the BMP

ProgramCase missing(const std::string& case_name, const std::string& name, const std::string& shown) {
    return {.name = case_name, .args = {name}, .out = undelta_no_file + shown + "\n", .status = 1};
}

class UndeltaNames : public testing::TestWithParam<ProgramCase> {};
TEST_P(UndeltaNames, Runs) { check_case("undelta", GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Windows, UndeltaNames,
    testing::Values(missing("AsciiNameAsItIs", "gone.dlt", "gone.dlt"),
                    missing("KanaNameInCodePage932", kana + ".dlt", kana_932 + ".dlt"),
                    missing("NameWithACharacter932LacksInUtf8", "caf" + e_acute + ".dlt", "caf" + e_acute + ".dlt"),
                    missing("NameBeyondTheBmpInUtf8", music + ".dlt", music + ".dlt"),
                    // One character without a form keeps the whole name in UTF-8: a line never mixes the two.
                    missing("KanaWithACharacter932LacksInUtf8", kana + e_acute, kana + e_acute),
                    ProgramCase{.name = "OutputNameInCodePage932",
                                .args = {"in", kana + "/out"},
                                .before = {{"in", "\x01\x01"}},
                                .out = undelta_cannot_write + kana_932 + "/out\n",
                                .status = 1,
                                .after = {{"in", "\x01\x01"}}}),
    case_name);

}  // namespace
}  // namespace kit::test

#pragma once

#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/table_archive.hpp"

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

// The text with every ".kit-" name of a result (six random letters or digits) as ".kit-XXXXXX".
std::string masked_temporary_names(std::string text);

// Text that the encoder compresses well, `size` bytes of it.
std::string sample_text(std::size_t size);

#ifdef KIT_FAULT_SHIM
// The settings that preload the fault shim and make `call` on the file whose name starts with `file` do `action`
// after `after` such calls went through.
std::vector<std::string> fault(const std::string& call, const std::string& file, const std::string& action = "fail",
                               int after = 0);
#endif

}  // namespace kit::test

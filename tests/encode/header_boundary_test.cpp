// drenc's header is "Lzs1" and the original size big-endian; the signature may begin nowhere after the file's
// start, not even where the header's last bytes and the stream's first ones would spell it together.
#include "stream_form/stream_form.hpp"
#include "tests/lzss/test_inputs.hpp"
#include "tests/support/case.hpp"
#include "tests/support/shortest_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kit::test {
namespace {

std::string as_text(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

bool holds_signature_after_the_start(const std::string& file) { return file.find("Lzs1", 1) != std::string::npos; }

struct BoundaryCase {
    const char* name;
    Bytes (*input)();  // made by the test, as one is megabytes long
    std::size_t spelt_at;  // where the shortest stream behind its header spells the signature; 0 for nowhere
    friend void PrintTo(const BoundaryCase& c, std::ostream* out) { *out << c.name; }
};

const BoundaryCase boundary_cases[] = {
    {"HeaderEndsInLzStreamBeginsWithS1", [] { return header_ends_in_lz(); }, 6},
    {"HeaderEndsInLzsStreamBeginsWith1", header_ends_in_lzs, 5},
    // "Lzs" and then another literal than "1": the shortest stream is already right.
    {"HeaderEndsInLzStreamBeginsWithS2", [] { return header_ends_in_lz('2'); }, 0},
};

class HeaderBoundary : public testing::TestWithParam<BoundaryCase> {};

// drenc's own header: the fixture spells the signature exactly across its end.
TEST_P(HeaderBoundary, TheShortestStreamSpellsTheSignatureAcrossTheHeader) {
    const BoundaryCase& c = GetParam();
    const std::string file = shortest_file(signed_form, c.input());
    EXPECT_EQ(file.find("Lzs1", 1), c.spelt_at == 0 ? std::string::npos : c.spelt_at);
}

TEST_P(HeaderBoundary, DrencKeepsItOutAndDrextGivesBackTheInput) {
    const BoundaryCase& c = GetParam();
    const Bytes bytes = c.input();
    const std::string input = as_text(bytes);
    const std::string shortest = shortest_file(signed_form, bytes);
    TempDir dir;
    dir.put("a", input);
    const RunResult run = run_program(program_path("drenc"), {"a"}, dir.path());
    const FileTree after = dir.tree();
    ASSERT_EQ(after.size(), 1u);
    const std::string packed = after.at("a");
    EXPECT_EQ(run.out, "a: " + std::to_string(input.size()) + " -> " + std::to_string(packed.size()) + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(packed.substr(0, 8), shortest.substr(0, 8));
    EXPECT_FALSE(holds_signature_after_the_start(packed));
    if (c.spelt_at == 0) {
        EXPECT_EQ(packed, shortest);
    } else {
        EXPECT_GT(packed.size(), shortest.size());
        EXPECT_LE(packed.size(), shortest.size() + 8);
    }
    const RunResult decoded = run_program(program_path("drext"), {"a"}, dir.path());
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(dir.tree(), (FileTree{{"a", input}}));
}

INSTANTIATE_TEST_SUITE_P(Drenc, HeaderBoundary, testing::ValuesIn(boundary_cases),
                         [](const testing::TestParamInfo<BoundaryCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kit::test

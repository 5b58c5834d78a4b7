#include "container/listing.hpp"
#include "join/background_writer.hpp"
#include "tests/kvjoin/piece.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"
#include "util/file_blocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kit::test {
namespace {

const std::string prefix = "the bytes before the first piece";

// A result past the size from which the joiners write it on a thread of their own while the pieces are read: five
// pieces of 2 MiB and more, each of its own bytes, so that a block written out of order, twice or not at all shows;
// the fourth changed, and so tested. A file-size limit past that size fails a write made on the thread.
struct LargeJoin {
    std::string name;
    std::optional<std::uint64_t> file_size_limit;
};

void PrintTo(const LargeJoin& run, std::ostream* stream) { *stream << run.name; }

class KvjoinLarge : public testing::TestWithParam<LargeJoin> {};

std::string large_piece(std::size_t index, std::size_t extra) {
    std::string text((std::size_t{2} << 20) + 4099 * index + extra, '\0');
    std::uint32_t state = static_cast<std::uint32_t>(index + 1);
    for (char& byte : text) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>('a' + (state >> 28));
    }
    return piece(text);
}

TEST_P(KvjoinLarge, WritesTheResultWhileThePiecesAreRead) {
    const LargeJoin& run = GetParam();
    const RunOptions options{.file_size_limit = run.file_size_limit};
    if (std::string reason = unsupported(options); !reason.empty()) GTEST_SKIP() << reason;
    std::vector<std::string> pieces;
    for (std::size_t index = 0; index < 5; ++index) pieces.push_back(large_piece(index, 0));
    const std::string old_piece = pieces[3];
    pieces[3] = large_piece(3, 77);
    std::string old_container = prefix, joined = prefix, out = kvcut_header;
    FileTree before;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::string name = piece_name(static_cast<unsigned>(index));
        out += kvcut_line(static_cast<std::uint32_t>(pieces[index].size()), static_cast<std::uint32_t>(joined.size()),
                          name);
        old_container += index == 3 ? old_piece : pieces[index];
        joined += pieces[index];
        before[name] = pieces[index];
    }
    out += kvcut_rule;
    ASSERT_GT(joined.size(), kit::BackgroundWriter::threaded_from + 2 * kit::block_size);
    before["ALL_ZMD.DAT"] = old_container;
    FileTree after = before;
    if (run.file_size_limit) {
        ASSERT_GT(*run.file_size_limit, kit::BackgroundWriter::threaded_from + kit::block_size);
        out += "ALL_ZMD.DAT: cannot write: File too large\n";
    } else {
        after["ALL_ZMD.DAT"] = joined;
    }

    TempDir dir;
    dir.put(before);
    const RunResult result = run_program(program_path("kvjoin"), {}, dir.path(), options);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.status, run.file_size_limit ? 1 : 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(dir.tree() == after) << "the folder is not as it should be";
}

INSTANTIATE_TEST_SUITE_P(Runs, KvjoinLarge,
                         testing::Values(LargeJoin{"joined", std::nullopt},
                                         LargeJoin{"write_on_the_thread_fails", std::uint64_t{9} << 20}),
                         [](const testing::TestParamInfo<LargeJoin>& param) { return param.param.name; });

}  // namespace
}  // namespace kit::test

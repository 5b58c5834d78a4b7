// Named pipes where the kit expects files, as a batch may meet them: no
// program waits for the pipe's other end, and none lets a pipe take the
// place of the user's data.
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::test {
namespace {

#ifdef _WIN32
// Windows keeps its named pipes apart from the files: no file name can be one.
TEST(NamedPipe, NeitherStallsNorTakesTheDataPlace) { GTEST_SKIP() << "Windows has no named pipes among its files"; }
#else
struct PipeCase {
    std::string program;
    std::string pipe;  // made beside the files of `run.before`; `run.after` leaves it out
    ProgramCase run;
};

std::string pipe_case_name(const testing::TestParamInfo<PipeCase>& info) {
    return info.param.program + "_" + info.param.run.name;
}

void PrintTo(const PipeCase& test_case, std::ostream* stream) {
    *stream << test_case.program << " " << test_case.run.name;
}

// A program still running after ten seconds waits on the pipe: opening its other end lets the program go on, so
// that the test fails instead of waiting with it.
RunResult run_beside_pipe(const PipeCase& test_case, const TempDir& dir) {
    auto run = std::async(std::launch::async, [&] {
        return run_program(program_path(test_case.program), test_case.run.args, dir.path());
    });
    if (run.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << test_case.program << " waits on the named pipe " << test_case.pipe;
        const int other_end = ::open((dir.path() / test_case.pipe).c_str(), O_RDWR | O_NONBLOCK);
        run.wait();
        if (other_end >= 0) ::close(other_end);
    }
    return run.get();
}

class NamedPipe : public testing::TestWithParam<PipeCase> {};

TEST_P(NamedPipe, NeitherStallsNorTakesTheDataPlace) {
    const PipeCase& test_case = GetParam();
    TempDir dir;
    dir.put(test_case.run.before);
    const std::filesystem::path pipe = dir.path() / test_case.pipe;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const RunResult result = run_beside_pipe(test_case, dir);
    EXPECT_EQ(result.out, test_case.run.out);
    EXPECT_EQ(result.status, test_case.run.status);
    EXPECT_EQ(result.err, "");
    // Reading the tree would open the pipe and wait; it is looked at apart.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    std::filesystem::remove(pipe);
    EXPECT_EQ(dir.tree(), test_case.run.after);
}

const std::string piece = "Lzs1" + std::string(20, 'a');
const std::string archive = table_archive({{"a.bin", 32}}, 37, "hello");
const std::string content = sample_text(200);
const std::string delta = bytes({0x01, 0x01});

std::vector<PipeCase> cases() {
    std::vector<PipeCase> all;
    // Each program's good run with its input a pipe.
    for (const KitProgram& program : kit_programs()) {
        ProgramCase run = run_ending(program, "good_run_input", {}, program.input_is_pipe);
        run.before = without(run.before, program.input);
        all.push_back({program.name, program.input, std::move(run)});
    }
    all.insert(all.end(), {
        {"kvcut",
         "BGM00.ZMD",
         {.name = "piece",
          .before = {{"ALL_ZMD.DAT", piece}},
          .out = kvcut_header + kvcut_line(24, 0, "BGM00.ZMD") + "catch Cannot open or create file 'BGM00.ZMD'\n",
          .after = {{"ALL_ZMD.DAT", piece}}}},
        {"mlcut",
         "p.arc",
         {.name = "archive",
          .args = {"p.arc", "one.arc"},
          .before = {{"one.arc", archive}},
          .out = "catch ArrayBoundsError mlcut(17)\n" + mlcut_member(0, 32, 37, "a.bin"),
          .after = {{"one.arc", archive}, {"a.bin", "hello"}}}},
        {"mlcut",
         "a.bin",
         {.name = "member",
          .args = {"one.arc"},
          .before = {{"one.arc", archive}},
          .out = mlcut_member(0, 32, 37, "a.bin") + "catch Cannot open or create file 'a.bin'\n",
          .after = {{"one.arc", archive}}}},
        {"undelta", "p", {.name = "input", .args = {"p", "out"}, .out = undelta_no_file + "p\n", .status = 1}},
        {"undelta",
         "p",
         {.name = "output",
          .args = {"in", "p"},
          .before = {{"in", delta}},
          .out = undelta_cannot_write + "p\n",
          .status = 1,
          .after = {{"in", delta}}}},
    });
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_input(content) : drext_input(content);
        const std::size_t compressed = input.size() - (program == "mlext" ? 4 : 8);
        const std::string report = decompress_report(program, "a", compressed, 200);
        // Renamed over the input, a pipe would leave nothing of it.
        all.push_back({program,
                       "@@TMP@@.DAT",
                       {.name = "temp_file",
                        .args = {"a"},
                        .before = {{"a", input}},
                        .out = report.substr(0, report.rfind("original")) + "error: can't open tempfile\n",
                        .status = -3,
                        .after = {{"a", input}}}});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reliability, NamedPipe, testing::ValuesIn(cases()), pipe_case_name);
#endif

}  // namespace
}  // namespace kit::test

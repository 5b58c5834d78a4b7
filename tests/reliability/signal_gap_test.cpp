// Signals and kills at chosen points of a replacement, through the preloaded
// shim: SIGTERM the moment the temporary file is created, before its
// clean-up could have been armed without the signals held; SIGKILL just
// before and just after the rename, and part way through the writing. The
// target is wholly old or wholly new, and a kill leaves at most the hidden
// temporary file. And threads that cannot be started: the programs that read
// in parts or write on a thread of their own still give the same bytes.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace kit::test {
namespace {

constexpr int killed_by_sigterm = -1000 - SIGTERM;
constexpr int killed_by_sigkill = -1000 - SIGKILL;

// A run of a program: its arguments and files, the file it writes, and the start of the name of the temporary
// file it writes that to first, where it has one.
struct Row {
    std::string program;
    std::vector<std::string> args;
    FileTree before;
    std::string target;
    std::string temporary;  // the start of its name
    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.program; }
};

const std::string content = sample_text(3000);
const std::string archive = table_archive({{"A", 32}}, 37, "hello");

// The programs that replace an existing file.
const Row replacements[] = {
    {"mlext", {"a"}, {{"a", mlext_input(content)}}, "a", "@@TMP@@"},
    {"drext", {"a"}, {{"a", drext_input(content)}}, "a", "@@TMP@@"},
    {"mlenc", {"a"}, {{"a", content}}, "a", ".kit-"},
    {"drenc", {"a"}, {{"a", content}}, "a", ".kit-"},
    {"undelta", {"in"}, {{"in", bytes({0x10, 0x01, 0x01, 0x01})}}, "in", ".kit-"},
    {"endelta", {"in"}, {{"in", "a ramp to code"}}, "in", ".kit-"},
    {"kvjoin",
     {},
     {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", drext_input("new piece", Coding::literals)}},
     "ALL_ZMD.DAT",
     ".kit-"},
    {"mljoin", {"arc"}, {{"arc", archive}, {"A", "a longer member"}}, "arc", ".kit-"},
};

std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.program; }

std::vector<std::string> shim(std::vector<std::string> settings) {
    settings.insert(settings.begin(), {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0"});
    return settings;
}

std::vector<std::string> signal_at(const std::string& call, const std::string& file, const std::string& action,
                                   int bytes = 0) {
    return shim({"KIT_SIGNAL_CALL=" + call, "KIT_SIGNAL_FILE=" + file, "KIT_SIGNAL_ACTION=" + action,
                 "KIT_SIGNAL_BYTES=" + std::to_string(bytes)});
}

struct Outcome {
    RunResult result;
    FileTree tree;
};

Outcome run_in_fresh_dir(const std::string& program, const std::vector<std::string>& args, const FileTree& before,
                         const RunOptions& options = {}) {
    TempDir dir;
    dir.put(before);
    RunResult result = run_program(program_path(program), args, dir.path(), options);
    return {std::move(result), dir.tree()};
}

// The tree with its one temporary file, if any, taken out; it fails the test for a second one.
FileTree without_temporary(FileTree tree, const std::string& temporary) {
    int temporaries = 0;
    for (auto entry = tree.begin(); entry != tree.end();) {
        if (entry->first.starts_with(temporary)) {
            ++temporaries;
            entry = tree.erase(entry);
        } else {
            ++entry;
        }
    }
    EXPECT_LE(temporaries, 1) << "more than one temporary file left";
    return tree;
}

class SignalGap : public testing::TestWithParam<Row> {
protected:
    // What the run leaves when nothing stops it.
    FileTree replaced() const {
        const Outcome run = run_in_fresh_dir(GetParam().program, GetParam().args, GetParam().before);
        EXPECT_EQ(run.result.status, 0) << run.result.out;
        EXPECT_NE(run.tree.at(GetParam().target), GetParam().before.at(GetParam().target));
        return run.tree;
    }

    Outcome killed(const std::vector<std::string>& settings) const {
        return run_in_fresh_dir(GetParam().program, GetParam().args, GetParam().before, {.environment = settings});
    }
};

// The temporary file exists and its clean-up is not armed yet: the signal waits until it is, then removes it.
TEST_P(SignalGap, SigtermAtTheCreationOfTheTemporaryLeavesNothing) {
    const Outcome run = killed(signal_at("open", GetParam().temporary, "sigterm_after"));
    EXPECT_EQ(run.result.status, killed_by_sigterm);
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.tree, GetParam().before);
}

TEST_P(SignalGap, SigkillJustBeforeTheRenameLeavesTheTargetAsItWas) {
    const Outcome run = killed(signal_at("rename", GetParam().temporary, "sigkill"));
    EXPECT_EQ(run.result.status, killed_by_sigkill);
    EXPECT_EQ(without_temporary(run.tree, GetParam().temporary), GetParam().before);
}

TEST_P(SignalGap, SigkillJustAfterTheRenameLeavesTheWholeResult) {
    const Outcome run = killed(signal_at("rename", GetParam().temporary, "sigkill_after"));
    EXPECT_EQ(run.result.status, killed_by_sigkill);
    EXPECT_EQ(run.tree, replaced());
}

TEST_P(SignalGap, SigkillPartWayThroughTheResultLeavesTheTargetAsItWas) {
    for (const int bytes : {0, 2}) {
        SCOPED_TRACE(bytes);
        const Outcome run = killed(signal_at("write", GetParam().temporary, "sigkill_after", bytes));
        EXPECT_EQ(run.result.status, killed_by_sigkill);
        EXPECT_EQ(without_temporary(run.tree, GetParam().temporary), GetParam().before);
    }
}

INSTANTIATE_TEST_SUITE_P(Replacements, SignalGap, testing::ValuesIn(replacements), row_name);

// Large enough for a read in parts at once (two parts of 8 MiB) or for a writer thread (8 MiB and more).
const FileBytes large = FileBytes::made_by([] { return sample_text((16 << 20) + 12345); });
const FileBytes large_output = FileBytes::made_by([] { return sample_text((8 << 20) + 12345); });
// A zero run, bytes that match nothing and the signature: its shortest stream holds the signature, and the search
// that keeps it out shares its blocks among threads.
const FileBytes signature_once = FileBytes::made_by([] {
    std::string bytes(30, '\0');
    std::uint64_t state = 25;
    const auto noise = [&](std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            bytes += static_cast<char>(state >> 56);
        }
    };
    noise(200000);
    bytes += "Lzs1";
    noise(100);
    return bytes;
});

const Row threaded[] = {
    {"kvcut", {}, {{"ALL_ZMD.DAT", FileBytes::made_by([] { return "Lzs1" + large.str() + "Lzs1" + content; })}},
     "BGM00.ZMD", ""},
    {"mlenc", {"a"}, {{"a", large}}, "a", ""},
    {"drenc", {"a"}, {{"a", signature_once}}, "a", ""},
    {"mlext", {"a"}, {{"a", FileBytes::made_by([] { return mlext_input(large_output, Coding::literals); })}}, "a", ""},
    {"drext", {"a"}, {{"a", FileBytes::made_by([] { return drext_input(large_output, Coding::literals); })}}, "a", ""},
    {"kvjoin",
     {"--as-is", "BGM00.ZMD"},
     {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", FileBytes::made_by([] { return "Lzs1" + large.str(); })}},
     "ALL_ZMD.DAT",
     ""},
    {"mljoin", {"arc"}, {{"arc", archive}, {"A", large}}, "arc", ""},
};

class ThreadsThatCannotStart : public testing::TestWithParam<Row> {};

TEST_P(ThreadsThatCannotStart, GiveTheSameBytesOnTheCallingThread) {
    const Row& row = GetParam();
    const Outcome normal = run_in_fresh_dir(row.program, row.args, row.before);
    const Outcome unthreaded =
        run_in_fresh_dir(row.program, row.args, row.before, {.environment = shim({"KIT_NO_THREADS=1"})});
    EXPECT_EQ(normal.result.status, 0);
    EXPECT_EQ(unthreaded.result.status, 0);
    EXPECT_EQ(unthreaded.result.out, normal.result.out);
    EXPECT_EQ(unthreaded.result.err, "");
    EXPECT_TRUE(unthreaded.tree == normal.tree) << "the trees differ";
    EXPECT_NE(unthreaded.tree.at(row.target), row.before.contains(row.target) ? row.before.at(row.target) : "");
}

INSTANTIATE_TEST_SUITE_P(LargeFiles, ThreadsThatCannotStart, testing::ValuesIn(threaded), row_name);

// The decompressors' result is known outright.
TEST(ThreadsThatCannotStart, WriterThreadOfMlextGivesTheContent) {
    const Outcome run = run_in_fresh_dir("mlext", {"a"}, {{"a", mlext_input(large_output, Coding::literals)}},
                                         {.environment = shim({"KIT_NO_THREADS=1"})});
    EXPECT_EQ(run.result.status, 0);
    EXPECT_TRUE(run.tree == (FileTree{{"a", large_output}})) << "the content differs";
}

// A run that waits for another run's "@@TMP@@.DAT" has nothing of its own there: a signal ends it at once, and
// the other run's file stays as it is.
TEST(SignalGap, SigtermWhileWaitingForAnotherRunsTemporaryEndsTheRun) {
    const FileTree before = {{"a", mlext_input(content)}, {"@@TMP@@.DAT", "another run's"}};
    TempDir dir, logs;
    dir.put(before);
    const std::string held = (dir.path() / "@@TMP@@.DAT").string();
    const int other_run = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other_run, 0);
    ASSERT_EQ(::flock(other_run, LOCK_EX), 0);
    const std::string log = (logs.path() / "calls").string();
    std::vector<std::string> settings = signal_at("flock", "@@TMP@@", "sigterm");
    settings.push_back("KIT_FAULT_LOG=" + log);
    const RunResult result = run_program(program_path("mlext"), {"a"}, dir.path(), {.environment = settings});
    ::close(other_run);
    EXPECT_EQ(result.status, killed_by_sigterm);
    EXPECT_FALSE(std::filesystem::exists(log)) << read_bytes(log);
    EXPECT_EQ(dir.tree(), before);
}

// A kvcut killed while it writes a piece leaves it cut short; kvjoin refuses it rather than pack it, and the
// container stays as it was.
TEST(InterruptedCut, LeavesAPieceThatKvjoinRefuses) {
    const std::string piece0 = drext_input("first piece", Coding::literals);
    const std::string piece1 = drext_input(content, Coding::literals);
    const std::string container = "head" + piece0 + piece1;
    TempDir dir;
    dir.put("ALL_ZMD.DAT", container);
    const RunResult cut = run_program(program_path("kvcut"), {}, dir.path(),
                                      {.environment = signal_at("write", "BGM01", "sigkill_after", 1200)});
    ASSERT_EQ(cut.status, killed_by_sigkill);
    const FileTree interrupted = {
        {"ALL_ZMD.DAT", container}, {"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1.substr(0, 1200)}};
    ASSERT_EQ(dir.tree(), interrupted);
    const RunResult joined = run_program(program_path("kvjoin"), {}, dir.path());
    EXPECT_EQ(joined.out, "BGM01.ZMD: is not a clean stream (truncated); recompress its content with drenc, or --as-is "
                          "BGM01.ZMD joins it as it is\n");
    EXPECT_EQ(joined.status, 1);
    EXPECT_EQ(joined.err, "");
    EXPECT_EQ(dir.tree(), interrupted);
}

}  // namespace
}  // namespace kit::test

// kitunpack's folder, stopped or crossed at each step of it through the preloaded shim: a kill leaves only the
// hidden .kit-XXXXXX, never a folder under its name that looks complete; every file reaches the disk before the
// folder takes its name; a name taken meanwhile is never written into; a failure leaves nothing; an
// ending signal removes the hidden folder before it ends the run.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace kit::test {
namespace {

const std::string content0 = sample_text(3000);
const std::string content1 = sample_text(5000);
const std::string container = "HEAD" + drext_input(content0, Coding::literals) + drext_input(content1, Coding::literals);
constexpr int killed = -1000 - SIGKILL;

struct UnpackRun {
    RunResult result;
    FileTree tree;  // hidden names masked
};

UnpackRun unpack(const std::vector<std::string>& settings,
                 const std::string& source = container) {
    TempDir dir;
    dir.put("ALL_ZMD.DAT", source);
    UnpackRun run{run_program(program_path("kitunpack"), {"ALL_ZMD.DAT"}, dir.path(), {.environment = settings}), {}};
    for (const auto& [path, bytes] : dir.tree()) run.tree[masked_temporary_names(path)] = bytes;
    return run;
}

// The folder of the good run, under `folder`.
FileTree folder_as(const std::string& folder) {
    static const FileTree good = unpack({}).tree;
    FileTree tree;
    for (const auto& [path, bytes] : good) {
        if (path.starts_with("ALL_ZMD.DAT.d")) tree[folder + path.substr(13)] = bytes;
    }
    return tree;
}

FileTree with_source(FileTree tree) {
    tree["ALL_ZMD.DAT"] = container;
    return tree;
}

// What a kill while the parts are written leaves: the source, and under the hidden name the manifest's file, still
// empty, and every file in `parts` begun, each holding a beginning of its content, since several parts are written
// at once; never a folder under the target's name.
void expect_hidden_beginnings(const UnpackRun& run, const std::string& source, const FileTree& parts) {
    EXPECT_EQ(run.result.status, killed);
    const FileTree others{{"ALL_ZMD.DAT", source}, {".kit-XXXXXX/", ""}, {".kit-XXXXXX/kit-manifest.json", ""}};
    for (const auto& [path, bytes] : others) {
        const auto found = run.tree.find(path);
        ASSERT_NE(found, run.tree.end()) << path;
        EXPECT_TRUE(found->second == bytes) << path;
    }
    for (const auto& [name, content] : parts) {
        const auto found = run.tree.find(".kit-XXXXXX/" + name);
        ASSERT_NE(found, run.tree.end()) << name;
        EXPECT_TRUE(content.str().starts_with(found->second.str())) << name << ": " << found->second.str().size();
    }
    EXPECT_EQ(run.tree.size(), others.size() + parts.size());
}

TEST(UnpackedFolder, KilledWhileAPartIsWrittenLeavesOnlyTheHiddenFolder) {
    const UnpackRun run = unpack(fault("write", "BGM01.ZMD", "sigkill", 0));
    expect_hidden_beginnings(run, container, {{"BGM00.ZMD", content0}, {"BGM01.ZMD", ""}});
}

TEST(UnpackedFolder, KilledJustBeforeTakingItsNameLeavesTheWholeFolderHidden) {
    const UnpackRun run = unpack(fault("renameat2", ".kit-", "sigkill"));
    EXPECT_EQ(run.result.status, killed);
    EXPECT_EQ(run.tree, with_source(folder_as(".kit-XXXXXX")));
}

TEST(UnpackedFolder, KilledJustAfterTakingItsNameLeavesItComplete) {
    const UnpackRun run = unpack(fault("renameat2", ".kit-", "sigkill_after"));
    EXPECT_EQ(run.result.status, killed);
    EXPECT_EQ(run.tree, with_source(folder_as("ALL_ZMD.DAT.d")));
}

TEST(UnpackedFolder, ANameTakenMeanwhileIsKeptAndNothingIsLeft) {
    const UnpackRun run = unpack(fault("renameat2", ".kit-", "plant_file"));
    EXPECT_EQ(run.result.out, "ALL_ZMD.DAT.d: exists already: another file took the name during the run; nothing "
                              "was replaced\n");
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.tree, with_source({{"ALL_ZMD.DAT.d", "planted"}}));
}

TEST(UnpackedFolder, AFailedSyncLeavesNothing) {
    const UnpackRun run = unpack(fault("fsync", "BGM01.ZMD"));
    EXPECT_EQ(run.result.out, "ALL_ZMD.DAT.d: cannot write: Input/output error\n");
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.tree, with_source({}));
}

TEST(UnpackedFolder, WithoutTheNoReplaceRenameIsRefused) {
    const UnpackRun run = unpack({"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                            "KIT_FAULT_RENAMEAT2=EINVAL"});
    EXPECT_EQ(run.result.out, "ALL_ZMD.DAT.d: cannot write: the file system can neither rename without replacing "
                              "nor make hard links; nothing was written\n");
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.tree, with_source({}));
}

// An ending signal while the folder is hidden: the folder and all it holds are removed before the signal ends
// the run, with the status the signal gives.
struct EndingSignal {
    std::string name;
    std::string action;  // the shim's KIT_SIGNAL_ACTION
    int signal_number;
    std::string file;  // the start of the name of the file whose opening raises it
    friend void PrintTo(const EndingSignal& row, std::ostream* out) { *out << row.name; }
};

std::string signal_name(const testing::TestParamInfo<EndingSignal>& info) { return info.param.name; }

std::vector<std::string> signal_at_open(const EndingSignal& row) {
    return {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0", "KIT_SIGNAL_CALL=open",
            "KIT_SIGNAL_FILE=" + row.file, "KIT_SIGNAL_ACTION=" + row.action};
}

class SignalWhileHidden : public testing::TestWithParam<EndingSignal> {};

TEST_P(SignalWhileHidden, RemovesTheHiddenFolderThenEndsTheRun) {
    const UnpackRun run = unpack(signal_at_open(GetParam()));
    EXPECT_EQ(run.result.status, -1000 - GetParam().signal_number);
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.tree, with_source({}));
}

// The manifest's file is made first, then each part's in turn.
const EndingSignal ending_signals[] = {
    {"SigintAtTheManifest", "sigint_after", SIGINT, "kit-manifest"},
    {"SigintAtTheFirstPart", "sigint_after", SIGINT, "BGM00"},
    {"SigintAtTheLastPart", "sigint_after", SIGINT, "BGM01"},
    {"SigtermAtTheManifest", "sigterm_after", SIGTERM, "kit-manifest"},
    {"SigtermAtTheFirstPart", "sigterm_after", SIGTERM, "BGM00"},
    {"SigtermAtTheLastPart", "sigterm_after", SIGTERM, "BGM01"},
    {"SighupAtTheManifest", "sighup_after", SIGHUP, "kit-manifest"},
    {"SighupAtTheFirstPart", "sighup_after", SIGHUP, "BGM00"},
    {"SighupAtTheLastPart", "sighup_after", SIGHUP, "BGM01"},
};

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalWhileHidden, testing::ValuesIn(ending_signals), signal_name);

// The files before the one signalled keep their folders and the lines that report them.
TEST(UnpackedFolder, ASignalDuringTheSecondFileKeepsTheFirstFilesFolder) {
    const std::string stream = drext_input(content1, Coding::literals);
    TempDir dir;
    dir.put("song.zmd", stream);
    dir.put("ALL_ZMD.DAT", container);
    const RunResult result =
        run_program(program_path("kitunpack"), {"song.zmd", "ALL_ZMD.DAT"}, dir.path(),
                    {.environment = signal_at_open({"", "sigterm_after", SIGTERM, "BGM01"})});
    EXPECT_EQ(result.status, -1000 - SIGTERM);
    EXPECT_EQ(result.out, "song.zmd: unpacked into song.zmd.d: 1 part, 1 decoded\n");
    FileTree tree = dir.tree();
    EXPECT_EQ(tree.at("song.zmd.d/song.zmd"), content1);
    tree.erase("song.zmd.d/song.zmd");
    EXPECT_EQ(tree.erase("song.zmd.d/kit-manifest.json"), 1U);
    EXPECT_EQ(tree, (FileTree{{"ALL_ZMD.DAT", container}, {"song.zmd", stream}, {"song.zmd.d/", ""}}));
}

// The syncs and renames of kitunpack's run on the container `source`, as the shim logs them.
std::string synced_and_renamed(const std::string& source) {
    TempDir dir, logs;
    dir.put("ALL_ZMD.DAT", source);
    const std::string log = (logs.path() / "calls").string();
    const RunResult result =
        run_program(program_path("kitunpack"), {"ALL_ZMD.DAT"}, dir.path(),
                    {.environment = {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                                     "KIT_FAULT_LOG=" + log}});
    EXPECT_EQ(result.status, 0);
    return masked_temporary_names(read_bytes(log));
}

// Each part, then the manifest, then the folder's entries reach the disk before the folder takes its name, and
// that name after.
TEST(UnpackedFolder, SyncsEveryFileAndTheFolderBeforeItTakesItsName) {
    EXPECT_EQ(synced_and_renamed(container),
              "fsync BGM00.ZMD\nfsync BGM01.ZMD\nfsync kit-manifest.json\nfsync .kit-XXXXXX\n"
              "renameat2 .kit-XXXXXX ALL_ZMD.DAT.d\nfsync .\n");
}

// Twenty pieces, the first far the largest, so that the pieces after it are decoded while it is: what a failure or
// a signal at a later piece leaves is what it leaves one piece at a time.
std::string piece_name(unsigned index) { return (index < 10 ? "BGM0" : "BGM") + std::to_string(index) + ".ZMD"; }

std::string piece_content(unsigned index) {
    return sample_text(index == 0 ? std::size_t{2} << 20 : (20 - index) * 700) + std::to_string(index);
}

std::string many_pieces() {
    std::string source = "HEAD";
    for (unsigned index = 0; index < 20; ++index) source += drext_input(piece_content(index), Coding::literals);
    return source;
}

// The files of the pieces are made in their order, all of them here before the first is written.
TEST(UnpackedFolder, KilledWhileALaterOfManyPiecesIsWrittenLeavesOnlyTheHiddenFolder) {
    const std::string source = many_pieces();
    const UnpackRun run = unpack(fault("write", "BGM13.ZMD", "sigkill", 0), source);
    FileTree parts;
    for (unsigned index = 0; index < 20; ++index) parts[piece_name(index)] = index == 13 ? "" : piece_content(index);
    expect_hidden_beginnings(run, source, parts);
}

// Whichever call fails, the report is the one line of one piece at a time and nothing is left.
struct ManyPiecesFailure {
    std::string name;
    std::string call;
    std::string file;
    friend void PrintTo(const ManyPiecesFailure& row, std::ostream* out) { *out << row.name; }
};

class FailureAmongManyPieces : public testing::TestWithParam<ManyPiecesFailure> {};

TEST_P(FailureAmongManyPieces, LeavesNothingAndSaysSo) {
    const std::string source = many_pieces();
    const UnpackRun run = unpack(fault(GetParam().call, GetParam().file), source);
    EXPECT_EQ(run.result.out, "ALL_ZMD.DAT.d: cannot write: Input/output error\n");
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.tree, (FileTree{{"ALL_ZMD.DAT", source}}));
}

const ManyPiecesFailure many_pieces_failures[] = {
    {"WriteOfTheFirst", "write", "BGM00"},
    {"WriteOfALaterOne", "write", "BGM13"},
    {"SyncOfTheFirst", "fsync", "BGM00"},
    {"SyncOfTheLast", "fsync", "BGM19"},
};

std::string failure_name(const testing::TestParamInfo<ManyPiecesFailure>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ManyPieces, FailureAmongManyPieces, testing::ValuesIn(many_pieces_failures), failure_name);

// A signal while later pieces are decoded ahead removes the hidden folder before it ends the run.
TEST(UnpackedFolder, ASignalAmongManyPiecesRemovesTheHiddenFolder) {
    const std::string source = many_pieces();
    const UnpackRun run = unpack(signal_at_open({"", "sigterm_after", SIGTERM, "BGM07"}), source);
    EXPECT_EQ(run.result.status, -1000 - SIGTERM);
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(run.tree, (FileTree{{"ALL_ZMD.DAT", source}}));
}

// Every piece reaches the disk in the order of the container, then the manifest, then the folder.
TEST(UnpackedFolder, SyncsManyPiecesInTheirOrder) {
    std::string expected;
    for (unsigned index = 0; index < 20; ++index) expected += "fsync " + piece_name(index) + "\n";
    EXPECT_EQ(synced_and_renamed(many_pieces()),
              expected + "fsync kit-manifest.json\nfsync .kit-XXXXXX\nrenameat2 .kit-XXXXXX ALL_ZMD.DAT.d\nfsync .\n");
}

// Where no thread can be started, the calling thread does every part, to the same folder.
TEST(UnpackedFolder, ManyPiecesWithoutThreadsGiveTheSameFolder) {
    const std::string source = many_pieces();
    const UnpackRun alone = unpack(
        {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0", "KIT_NO_THREADS=1"}, source);
    EXPECT_EQ(alone.result.out, "ALL_ZMD.DAT: unpacked into ALL_ZMD.DAT.d: 20 parts, 20 decoded\n");
    EXPECT_EQ(alone.result.status, 0);
    EXPECT_EQ(alone.tree.size(), 23U);
    EXPECT_TRUE(alone.tree == unpack({}, source).tree);
}

}  // namespace
}  // namespace kit::test

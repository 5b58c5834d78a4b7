// The four programs that make a target that does not exist yet (kvjoin --new, mljoin --new, endelta
// and undelta with a new OUT), stopped or crossed at each step of it through the preloaded shim: a kill leaves
// only a hidden .kit-XXXXXX or the complete file, never part of a result under its name; a name that another
// file takes meanwhile, a link to nothing included, is never replaced or followed; a result that fails leaves
// nothing; and where the file system has no no-replace rename, hard links take its place, or the run refuses.
#include "tests/reliability/fixtures.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kit::test {
namespace {

// One program's run that makes `target` of `inputs`.
struct NewTargetRun {
    std::string program;
    std::vector<std::string> args;
    FileTree inputs;
    std::string target;
    FileBytes result;     // the target's bytes once made
    std::string listing;  // what the run prints before the result takes its name
};

// Each piece of a new container is tested as a stream: these are clean ones.
const std::string piece0 = drext_input(sample_text(300000), Coding::literals);
const std::string piece1 = drext_input(std::string(200000, 'b'), Coding::literals);
const std::string member_a = sample_text(300000);
const std::string plain = sample_text(400000);

std::string coded(const std::string& bytes) {
    std::string out = bytes;
    for (std::size_t i = out.size(); i-- > 1;) out[i] = static_cast<char>(bytes[i] - bytes[i - 1]);
    return out;
}

std::string summed(const std::string& bytes) {
    std::string out = bytes;
    for (std::size_t i = 1; i < out.size(); ++i) out[i] = static_cast<char>(out[i] + out[i - 1]);
    return out;
}

const NewTargetRun runs[] = {
    {"kvjoin", {"--new"}, {{"BGM00.ZMD", piece0}, {"BGM01.ZMD", piece1}}, "ALL_ZMD.DAT", piece0 + piece1,
     kvcut_header + kvcut_line(piece0.size(), 0, "BGM00.ZMD") +
         kvcut_line(piece1.size(), piece0.size(), "BGM01.ZMD") + kvcut_rule},
    {"mljoin", {"--new", "new.arc", "A", "B"}, {{"A", member_a}, {"B", "bb"}}, "new.arc",
     table_archive({{"A", 48}, {"B", 48 + 300000}}, 48 + 300002, member_a + "bb"),
     mlcut_member(0, 48, 48 + 300000, "A") + mlcut_member(1, 48 + 300000, 48 + 300002, "B")},
    {"endelta", {"in", "out"}, {{"in", plain}}, "out", coded(plain), ""},
    {"undelta", {"in", "out"}, {{"in", plain}}, "out", summed(plain), ""},
};

const std::string exists_text = "exists already: another file took the name during the run; nothing was replaced";
const std::string limit_text =
    "cannot write: the file system can neither rename without replacing nor make hard links; nothing was written";
constexpr int killed = -1000 - SIGKILL;

// The line the program prints for a result that could not take its name; undelta has its one message for all.
std::string failure_line(const NewTargetRun& run, const std::string& text) {
    if (run.program == "undelta") return undelta_cannot_write + run.target + "\n";
    return run.target + ": " + text + "\n";
}

// What becomes of the run under one fault.
struct Outcome {
    std::string name = {};
    std::vector<std::string> settings = {};  // "KIT_FAULT_...=..." for the shim
    std::string out = {};
    int status = 0;
    FileTree after = {};  // besides the inputs; a hidden name as .kit-XXXXXX
    std::optional<std::string> link = {};  // where a symbolic link at the target leads, which must stay so
    std::string log = {};  // the calls logged, when they are looked at
    bool dangling_link_before = false;  // a link to nothing at the target when the run starts
};

struct NewTargetCase {
    NewTargetRun run;
    Outcome outcome;
};

std::string new_target_case_name(const testing::TestParamInfo<NewTargetCase>& info) {
    return info.param.run.program + "_" + info.param.outcome.name;
}

void PrintTo(const NewTargetCase& test_case, std::ostream* stream) {
    *stream << test_case.run.program << " " << test_case.outcome.name;
}

std::vector<NewTargetCase> cases() {
    std::vector<NewTargetCase> all;
    for (const NewTargetRun& run : runs) {
        const std::string& t = run.target;
        const auto add = [&](Outcome outcome) { all.push_back({run, std::move(outcome)}); };
        const std::string partial = run.result.str().substr(0, 250000);
        const std::string named_log = "fsync .kit-XXXXXX\nrenameat2 .kit-XXXXXX " + t + "\nfsync .\n";
        add({.name = "named_in_one_step", .out = run.listing, .after = {{t, run.result}}, .log = named_log});
        add({.name = "killed_after_part_of_the_result",
             .settings = {"KIT_FAULT_CALL=write", "KIT_FAULT_FILE=.kit-", "KIT_FAULT_ACTION=sigkill",
                          "KIT_FAULT_BYTES=250000"},
             .status = killed,
             .after = {{".kit-XXXXXX", partial}}});
        add({.name = "killed_just_before_taking_its_name",
             .settings = {"KIT_FAULT_CALL=renameat2", "KIT_FAULT_FILE=.kit-", "KIT_FAULT_ACTION=sigkill"},
             .out = run.listing,
             .status = killed,
             .after = {{".kit-XXXXXX", run.result}}});
        add({.name = "killed_just_after_taking_its_name",
             .settings = {"KIT_FAULT_CALL=renameat2", "KIT_FAULT_FILE=.kit-", "KIT_FAULT_ACTION=sigkill_after"},
             .out = run.listing,
             .status = killed,
             .after = {{t, run.result}}});
        add({.name = "name_taken_meanwhile_is_kept",
             .settings = {"KIT_FAULT_CALL=renameat2", "KIT_FAULT_FILE=.kit-", "KIT_FAULT_ACTION=plant_file"},
             .out = run.listing + failure_line(run, exists_text),
             .status = 1,
             .after = {{t, "planted"}}});
        add({.name = "link_to_nothing_made_meanwhile_is_not_followed",
             .settings = {"KIT_FAULT_CALL=renameat2", "KIT_FAULT_FILE=.kit-", "KIT_FAULT_ACTION=plant_link"},
             .out = run.listing + failure_line(run, exists_text),
             .status = 1,
             .link = "planted-nowhere"});
        add({.name = "link_to_nothing_at_the_start_is_not_followed",
             .out = run.listing + failure_line(run, exists_text),
             .status = 1,
             .link = "planted-nowhere",
             .dangling_link_before = true});
        add({.name = "result_sync_fails",
             .settings = {"KIT_FAULT_CALL=fsync", "KIT_FAULT_FILE=.kit-", "KIT_FAULT_ACTION=fail"},
             .out = run.listing + failure_line(run, "cannot write: Input/output error"),
             .status = 1});
        for (const std::string unsupported : {"EINVAL", "ENOSYS", "EOPNOTSUPP"}) {
            add({.name = "without_the_no_replace_rename_" + unsupported + "_links",
                 .settings = {"KIT_FAULT_RENAMEAT2=" + unsupported},
                 .out = run.listing,
                 .after = {{t, run.result}},
                 .log = "fsync .kit-XXXXXX\nrenameat2 .kit-XXXXXX " + t + "\nlink .kit-XXXXXX " + t +
                        "\nunlink .kit-XXXXXX\nfsync .\n"});
        }
        add({.name = "killed_between_the_link_and_the_unlink",
             .settings = {"KIT_FAULT_RENAMEAT2=EINVAL", "KIT_FAULT_CALL=link", "KIT_FAULT_FILE=.kit-",
                          "KIT_FAULT_ACTION=sigkill_after"},
             .out = run.listing,
             .status = killed,
             .after = {{t, run.result}, {".kit-XXXXXX", run.result}}});
        add({.name = "name_taken_before_the_link_is_kept",
             .settings = {"KIT_FAULT_RENAMEAT2=ENOSYS", "KIT_FAULT_CALL=link", "KIT_FAULT_FILE=.kit-",
                          "KIT_FAULT_ACTION=plant_file"},
             .out = run.listing + failure_line(run, exists_text),
             .status = 1,
             .after = {{t, "planted"}}});
        for (const std::string no_links : {"EPERM", "EOPNOTSUPP"}) {
            add({.name = "without_hard_links_either_" + no_links + "_is_refused",
                 .settings = {"KIT_FAULT_RENAMEAT2=EINVAL", "KIT_FAULT_LINK=" + no_links},
                 .out = run.listing + failure_line(run, limit_text),
                 .status = 1});
        }
    }
    return all;
}

FileTree masked(const FileTree& tree) {
    FileTree result;
    for (const auto& [name, bytes] : tree) result[masked_temporary_names(name)] = bytes;
    return result;
}

class NewTarget : public testing::TestWithParam<NewTargetCase> {};

TEST_P(NewTarget, NeverShowsPartOfAResultUnderItsName) {
    const NewTargetRun& run = GetParam().run;
    const Outcome& outcome = GetParam().outcome;
    TempDir dir, logs;
    dir.put(run.inputs);
    const std::filesystem::path target = dir.path() / run.target;
    if (outcome.dangling_link_before) std::filesystem::create_symlink("planted-nowhere", target);
    const std::string log = (logs.path() / "calls").string();
    RunOptions options{.environment = {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                                       "KIT_FAULT_LOG=" + log}};
    options.environment.insert(options.environment.end(), outcome.settings.begin(), outcome.settings.end());

    const RunResult result = run_program(program_path(run.program), run.args, dir.path(), options);
    EXPECT_EQ(result.out, outcome.out);
    EXPECT_EQ(result.status, outcome.status);
    EXPECT_EQ(result.err, "");
    if (!outcome.log.empty()) {
        EXPECT_EQ(masked_temporary_names(read_bytes(log)), outcome.log);
    }
    if (outcome.link) {
        // Looked at apart: a link to nothing cannot be read as a file of the tree.
        ASSERT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(target)));
        EXPECT_EQ(std::filesystem::read_symlink(target), *outcome.link);
        std::filesystem::remove(target);
    }
    FileTree expected = run.inputs;
    expected.insert(outcome.after.begin(), outcome.after.end());
    EXPECT_EQ(masked(dir.tree()), expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, NewTarget, testing::ValuesIn(cases()), new_target_case_name);

// Made as any new file of the user's, whatever the hidden name's file was while it was written.
TEST(NewTargetMode, IsTheOneTheUmaskLeaves) {
    for (const NewTargetRun& run : runs) {
        SCOPED_TRACE(run.program);
        TempDir dir;
        dir.put(run.inputs);
        const mode_t previous = ::umask(027);
        const RunResult result = run_program(program_path(run.program), run.args, dir.path());
        ::umask(previous);
        EXPECT_EQ(result.status, 0);
        struct stat info {};
        ASSERT_EQ(::stat((dir.path() / run.target).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
}

}  // namespace
}  // namespace kit::test

// One call of a program made to fail through a preloaded shim: a close, a
// read, an early end of file, a sync, a rename, an owner that cannot be
// given, or a signal in the middle of the replacement. An input is replaced
// only by its complete, synced result, a failure is reported, and nothing is
// left behind; the syncs come in the order that lets a result survive a
// power cut.
#include "join/part_file.hpp"
#include "tests/reliability/fixtures.hpp"
#include "tests/support/programs.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace kit::test {
namespace {

const std::string content = sample_text(3000);
const auto size = static_cast<std::uint32_t>(content.size());
const std::string mlext_file = mlext_input(content);
const std::string drext_file = drext_input(content);
constexpr int killed_by_sigterm = -1000 - SIGTERM;

std::vector<ReliabilityCase> decompressor_cases() {
    std::vector<ReliabilityCase> cases;
    for (const std::string program : {"mlext", "drext"}) {
        const std::string input = program == "mlext" ? mlext_file : drext_file;
        const std::size_t compressed = input.size() - (program == "mlext" ? 4 : 8);
        const std::string report = decompress_report(program, "a", compressed, size);
        const std::string head = report.substr(0, report.find("original size"));
        const auto keeps = [&](std::string name, std::vector<std::string> settings, std::string out, int status) {
            cases.push_back({program,
                             {.name = std::move(name),
                              .args = {"a"},
                              .before = {{"a", input}},
                              .out = std::move(out),
                              .status = status,
                              .after = {{"a", input}},
                              .options = {.environment = std::move(settings)}}});
        };
        keeps("header_read_fails", fault("read", "a"), head + "error: can't read a\n", -4);
        keeps("header_ends_early", fault("read", "a", "eof"), head + "error: can't read a\n", -4);
        keeps("stream_read_fails", fault("read", "a", "fail", 1), report + "error: can't read a\n", -4);
        keeps("killed_before_the_rename", fault("fsync", "@@TMP@@", "sigterm"), report + complete, killed_by_sigterm);
        for (const std::string call : {"fsync", "rename"}) {
            cases.push_back({program,
                             {.name = call + "_fails_result_stays_in_temp",
                              .args = {"a"},
                              .before = {{"a", input}},
                              .out = report + complete + "error: can't replace a\n",
                              .status = -5,
                              .after = {{"a", input}, {"@@TMP@@.DAT", content}},
                              .options = {.environment = fault(call, "@@TMP@@")}}});
        }
        // Synced and renamed: the input is the result, whatever the folder's sync says.
        cases.push_back({program,
                         {.name = "folder_sync_fails_after_the_rename",
                          .args = {"a"},
                          .before = {{"a", input}},
                          .out = report + complete,
                          .after = {{"a", content}},
                          .options = {.environment = fault("fsync", ".")}}});
    }
    return cases;
}

const std::string delta = bytes({0x10, 0x01, 0x01, 0x01});
const std::string summed = bytes({0x10, 0x11, 0x12, 0x13});

// Large enough to be read in parts at once, one of which fails or ends early.
const FileBytes large_delta = FileBytes::made_by([] { return sample_text(20 << 20); });

const ReliabilityCase other_replacement_cases[] = {
    {"undelta",
     {.name = "killed_before_the_rename",
      .args = {"in"},
      .before = {{"in", delta}},
      .status = killed_by_sigterm,
      .after = {{"in", delta}},
      .options = {.environment = fault("fsync", ".kit-", "sigterm")}}},
    {"undelta",
     {.name = "new_output_close_fails",
      .args = {"in", "out"},
      .before = {{"in", delta}},
      .out = undelta_cannot_write + "out\n",
      .status = 1,
      .after = {{"in", delta}},
      .options = {.environment = fault("close", ".kit-")}}},
    {"mlcut",
     {.name = "member_close_fails",
      .args = {"one.arc"},
      .before = {{"one.arc", table_archive({{"a.bin", 32}}, 37, "hello")}},
      .out = mlcut_member(0, 32, 37, "a.bin") + "catch unable to write to stream\n",
      .after = {{"one.arc", table_archive({{"a.bin", 32}}, 37, "hello")}, {"a.bin", "hello"}},
      .options = {.environment = fault("close", "a.bin")}}},
};

// Rows that differ in one setting: a part of the read in parts at once that fails or ends early, and each step of
// putting the replacement in place failing.
std::vector<ReliabilityCase> replacement_cases() {
    std::vector<ReliabilityCase> cases;
    for (const auto& [ending, action] : {std::pair{"fails", "fail"}, {"ends_early", "eof"}}) {
        cases.push_back({"undelta",
                         {.name = std::string("read_of_a_part_") + ending,
                          .args = {"in"},
                          .before = {{"in", large_delta}},
                          .out = undelta_no_file + "in\n",
                          .status = 1,
                          .after = {{"in", large_delta}},
                          .options = {.environment = fault("read", "in", action, 1)}}});
    }
    for (const auto& [step, call] : {std::pair{"close", "close"}, {"sync", "fsync"}, {"rename", "rename"}}) {
        cases.push_back({"undelta",
                         {.name = std::string("replacement_") + step + "_fails",
                          .args = {"in"},
                          .before = {{"in", delta}},
                          .out = undelta_cannot_write + "in\n",
                          .status = 1,
                          .after = {{"in", delta}},
                          .options = {.environment = fault(call, ".kit-")}}});
    }
    cases.insert(cases.end(), std::begin(other_replacement_cases), std::end(other_replacement_cases));
    return cases;
}

// The joiners stream each part into the result: a part that fails half way, past its first block, leaves the target
// as it was and nothing beside it, a new target included.
const std::string long_piece = "Lzs1" + std::string(block_size, 'x');
const std::string long_member(block_size + 3, 'm');
const std::string long_archive = table_archive({{"A", 0x20}}, 0x20 + block_size + 3, long_member + "tail");
const std::string piece_unread = "BGM00.ZMD: cannot read: Input/output error\n";

const ReliabilityCase join_cases[] = {
    {"kvjoin",
     {.name = "piece_read_fails_half_way",
      .before = {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", long_piece}},
      .out = piece_unread,
      .status = 1,
      .after = {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", long_piece}},
      .options = {.environment = fault("read", "BGM00", "fail", 1)}}},
    {"kvjoin",
     {.name = "piece_of_a_new_container_ends_half_way",
      .args = {"--new"},
      .before = {{"BGM00.ZMD", long_piece}},
      .out = piece_unread,
      .status = 1,
      .after = {{"BGM00.ZMD", long_piece}},
      .options = {.environment = fault("read", "BGM00", "eof", 1)}}},
    {"kvjoin",
     {.name = "killed_while_a_piece_is_read",
      .before = {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", long_piece}},
      .status = killed_by_sigterm,
      .after = {{"ALL_ZMD.DAT", "Lzs1old"}, {"BGM00.ZMD", long_piece}},
      .options = {.environment = fault("read", "BGM00", "sigterm", 1)}}},
    {"kvjoin",
     {.name = "killed_while_a_piece_of_a_new_container_is_read",
      .args = {"--new"},
      .before = {{"BGM00.ZMD", long_piece}},
      .status = killed_by_sigterm,
      .after = {{"BGM00.ZMD", long_piece}},
      .options = {.environment = fault("read", "BGM00", "sigterm", 1)}}},
    {"mljoin",
     {.name = "member_read_fails_half_way",
      .args = {"arc"},
      .before = {{"arc", long_archive}, {"A", long_member}},
      .out = "arc: member A: cannot read: Input/output error\n",
      .status = 1,
      .after = {{"arc", long_archive}, {"A", long_member}},
      .options = {.environment = fault("read", "A", "fail", 1)}}},
    // After the members: the tail lies past the first block of the archive.
    {"mljoin",
     {.name = "archive_read_fails_at_its_tail",
      .args = {"arc"},
      .before = {{"arc", long_archive}, {"A", long_member}},
      .out = "arc: cannot read: Input/output error\n",
      .status = 1,
      .after = {{"arc", long_archive}, {"A", long_member}},
      .options = {.environment = fault("read", "arc", "fail", 1)}}},
};

// Each program that replaces files, killed just before its result takes the target's name, and just after, at the
// folder's sync: the target is its old content or its whole result, its report went out first, and nothing is left.
// A program that replaces two files in turn is killed after the first.
std::vector<ReliabilityCase> killed_cases() {
    std::vector<ReliabilityCase> cases;
    for (const KitProgram& program : kit_programs()) {
        if (!program.replaces()) continue;
        // "." begins the name of a hidden replacement too, which is synced before the folder.
        const int synced_before_the_folder = program.temporary.starts_with(".") ? 1 : 0;
        cases.push_back({program.name, run_ending(program, "killed_at_the_rename",
                                                  {.environment = fault("rename", program.temporary, "sigterm")},
                                                  {program.out, killed_by_sigterm, program.before})});
        cases.push_back({program.name,
                         run_ending(program, "killed_after_the_rename",
                                    {.environment = fault("fsync", ".", "sigterm", synced_before_the_folder)},
                                    {program.out, killed_by_sigterm,
                                     program.between_replacements.empty() ? program.after
                                                                          : program.between_replacements})});
    }
    return cases;
}

class FaultInjection : public testing::TestWithParam<ReliabilityCase> {};
TEST_P(FaultInjection, LosesNoData) { check_case(GetParam().program, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Decompressors, FaultInjection, testing::ValuesIn(decompressor_cases()),
                         reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Replacements, FaultInjection, testing::ValuesIn(replacement_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Killed, FaultInjection, testing::ValuesIn(killed_cases()), reliability_case_name);
INSTANTIATE_TEST_SUITE_P(Joiners, FaultInjection, testing::ValuesIn(join_cases), reliability_case_name);

// The calls logged, with the unique part of a replacement's name left out.
std::string logged_calls(const std::vector<std::string>& args, const FileTree& before, const std::string& program) {
    TempDir dir, logs;
    dir.put(before);
    const std::string log = (logs.path() / "calls").string();
    RunOptions options{.environment = {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                                       "KIT_FAULT_LOG=" + log}};
    RunResult result = run_program(program_path(program), args, dir.path(), options);
    EXPECT_EQ(result.status, 0);
    return masked_temporary_names(read_bytes(log));
}

// The result reaches the disk before it takes the input's name, and the name reaches it after.
TEST(FaultInjection, SyncsTheResultBeforeTheRenameAndTheFolderAfter) {
    EXPECT_EQ(logged_calls({"a"}, {{"a", drext_file}}, "drext"),
              "fsync @@TMP@@.DAT\nrename @@TMP@@.DAT a\nfsync .\n");
    EXPECT_EQ(logged_calls({"sub/a"}, {{"sub/a", mlext_file}}, "mlext"),
              "fsync @@TMP@@.DAT\nrename @@TMP@@.DAT a\nfsync sub\n");
    EXPECT_EQ(logged_calls({"in"}, {{"in", delta}}, "undelta"), "fsync .kit-XXXXXX\nrename .kit-XXXXXX in\nfsync .\n");
}

// A runner that may not give the input's owner on must not leave a set-user-ID program of its own.
TEST(FaultInjection, ResultWhoseOwnerCannotBeKeptLosesItsSetIdBits) {
    for (const auto& [program, input, result] :
         {std::tuple{"mlext", mlext_file, content}, {"undelta", delta, summed}}) {
        SCOPED_TRACE(program);
        TempDir dir;
        dir.put("a", input);
        const std::string path = (dir.path() / "a").string();
        ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
        const std::string file = std::string(program) == "mlext" ? "@@TMP@@" : ".kit-";
        RunResult run = run_program(program_path(program), {"a"}, dir.path(), {.environment = fault("fchown", file)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(dir.tree(), (FileTree{{"a", result}}));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0755u);
    }
}

}  // namespace
}  // namespace kit::test

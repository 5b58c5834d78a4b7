// A run that works on several files at once, killed at chosen points through the preloaded shim: before and
// after the first sync of a result, just before and just after a rename, and SIGTERM between two renames. Every
// file is either as it was or its complete result, the files replaced are the first ones of the names, in their
// order, and each of them has its lines out; a kill can leave only hidden temporary files beside them, and
// SIGTERM not even those. And a run in which no result but the first can be synced: those files keep their inputs.
#include "tests/reliability/file_changes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kit::test {
namespace {

constexpr int killed_by_sigterm = -1000 - SIGTERM;
constexpr int killed_by_sigkill = -1000 - SIGKILL;

const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};

// A program and what a run of it over `names` makes: each file's input, result and lines.
struct Batch {
    std::string program;
    std::string banner;  // printed once, with the first file's lines
    std::vector<std::string> inputs;
    std::vector<std::string> results;
    std::vector<std::string> lines;
    friend void PrintTo(const Batch& batch, std::ostream* out) { *out << batch.program; }
};

std::string content(std::size_t i) { return sample_text(2000 + 700 * i); }

Batch decompressor_batch(const std::string& program) {
    Batch batch{program, decompress_banner(program), {}, {}, {}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string input = program == "mlext" ? mlext_input(content(i)) : drext_input(content(i));
        const std::size_t compressed = input.size() - (program == "mlext" ? 4 : 8);
        batch.inputs.push_back(input);
        batch.results.push_back(content(i));
        batch.lines.push_back(decompress_report(program, names[i], compressed,
                                                static_cast<std::uint32_t>(content(i).size()))
                                  .substr(batch.banner.size()) +
                              complete);
    }
    return batch;
}

Batch encoder_batch(const std::string& program) {
    const StreamForm& form = program == "mlenc" ? size_prefixed_form : signed_form;
    Batch batch{program, "", {}, {}, {}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        batch.inputs.push_back(content(i));
        batch.results.push_back(shortest_file(form, content(i)));
        batch.lines.push_back(names[i] + encoder_report(form, content(i)).substr(1));
    }
    return batch;
}

const Batch batches[] = {decompressor_batch("mlext"), decompressor_batch("drext"), encoder_batch("mlenc"),
                         encoder_batch("drenc")};

// A point of the run to kill it at, and what is then known of it: how many files have surely taken their names,
// and how many more may have (a sync on one thread can end while the run goes on with another file).
struct KillPoint {
    std::string name;
    std::vector<std::string> settings;
    int status;
    std::size_t replaced;
    std::size_t may_be_replaced_too;
    bool leaves_temporary_files;
    friend void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }
};

std::vector<std::string> signal_at(const std::string& call, const std::string& action, int after) {
    return {"LD_PRELOAD=" KIT_FAULT_SHIM,      "ASAN_OPTIONS=verify_asan_link_order=0", "KIT_SIGNAL_CALL=" + call,
            "KIT_SIGNAL_FILE=.kit-",           "KIT_SIGNAL_ACTION=" + action,
            "KIT_SIGNAL_AFTER=" + std::to_string(after)};
}

std::vector<std::string> signal_at_close_of(const std::string& input) {
    std::vector<std::string> settings = signal_at("close", "sigkill", 0);
    std::replace(settings.begin(), settings.end(), std::string("KIT_SIGNAL_FILE=.kit-"), "KIT_SIGNAL_FILE=" + input);
    return settings;
}

const KillPoint kill_points[] = {
    {"killed_before_the_first_sync", signal_at("fsync", "sigkill", 0), killed_by_sigkill, 0, 0, true},
    {"killed_after_the_first_sync", signal_at("fsync", "sigkill_after", 0), killed_by_sigkill, 0, names.size(), true},
    {"killed_before_the_second_rename", signal_at("rename", "sigkill", 1), killed_by_sigkill, 1, 0, true},
    {"killed_between_two_renames", signal_at("rename", "sigkill_after", 1), killed_by_sigkill, 2, 0, true},
    {"terminated_between_two_renames", signal_at("rename", "sigterm_after", 2), killed_by_sigterm, 3, 0, false},
    // The second input closes on a thread of its own once its result has its name, while the run goes on.
    {"killed_as_a_replaced_input_closes", signal_at_close_of("b"), killed_by_sigkill, 2, names.size() - 2, true},
};

class ManyFilesKilled : public testing::TestWithParam<std::tuple<Batch, KillPoint>> {};

TEST_P(ManyFilesKilled, LeaveEachFileWholeAndTheFirstOnesReplacedInOrder) {
    const auto& [batch, point] = GetParam();
    TempDir dir;
    for (std::size_t i = 0; i < names.size(); ++i) dir.put(names[i], batch.inputs[i]);
    const RunResult result = run_program(program_path(batch.program), names, dir.path(), {.environment = point.settings});
    EXPECT_EQ(result.status, point.status);
    FileTree left = dir.tree();
    std::size_t replaced = 0;
    while (replaced < names.size() && left[names[replaced]] == batch.results[replaced]) ++replaced;
    EXPECT_GE(replaced, point.replaced);
    EXPECT_LE(replaced, point.replaced + point.may_be_replaced_too);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(left[names[i]], i < replaced ? batch.results[i] : batch.inputs[i]) << names[i];
        left.erase(names[i]);
    }
    // A file's lines are out before it takes its name: those of every file replaced, and perhaps of the next.
    std::string out = replaced > 0 ? batch.banner : "";
    for (std::size_t i = 0; i < replaced; ++i) out += batch.lines[i];
    if (result.out != out) {
        EXPECT_LT(replaced, names.size());
        EXPECT_EQ(result.out, (out.empty() ? batch.banner : out) + batch.lines[replaced]);
    }
    for (const auto& [name, bytes] : left) {
        EXPECT_TRUE(point.leaves_temporary_files) << name;
        EXPECT_EQ(masked_temporary_names(name), ".kit-XXXXXX") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Reliability, ManyFilesKilled, testing::Combine(testing::ValuesIn(batches),
                                                                          testing::ValuesIn(kill_points)),
                         [](const auto& test) {
                             return std::get<0>(test.param).program + "_" + std::get<1>(test.param).name;
                         });

class ManyFilesUnsynced : public testing::TestWithParam<Batch> {};

// A decompressor syncs its results in the order of the names, so the first sync is the first file's whatever the
// threads do; an encoder, which syncs each on the thread that made it, does so when it works on one at a time. A
// decompressor keeps each result that cannot be synced beside its input, under the name its line gives; an
// encoder's goes.
TEST_P(ManyFilesUnsynced, KeepEveryFileAsItWasButTheOneSynced) {
    const Batch& batch = GetParam();
    TempDir dir;
    for (std::size_t i = 0; i < names.size(); ++i) dir.put(names[i], batch.inputs[i]);
    const bool decompressor = !batch.banner.empty();
    std::vector<std::string> arguments = names;
    if (!decompressor) arguments.insert(arguments.begin(), {"--jobs", "1"});
    const RunResult result = run_program(program_path(batch.program), arguments, dir.path(),
                                         {.environment = fault("fsync", ".kit-", "fail", 1)});
    std::string out = batch.banner + batch.lines[0];
    FileTree expected{{names[0], batch.results[0]}};
    for (std::size_t i = 1; i < names.size(); ++i) {
        out += batch.lines[i] + (decompressor ? "error: can't replace " + names[i] + "; the result stays in .kit-XXXXXX\n"
                                              : names[i] + ": cannot replace: Input/output error\n");
        expected[names[i]] = batch.inputs[i];
    }
    EXPECT_EQ(masked_temporary_names(result.out), out);
    EXPECT_EQ(result.status, decompressor ? -5 : 1);
    std::multiset<std::string> kept;
    for (const auto& [name, bytes] : dir.tree()) {
        if (expected.contains(name)) {
            EXPECT_EQ(bytes, expected[name]) << name;
        } else {
            EXPECT_EQ(masked_temporary_names(name), ".kit-XXXXXX");
            kept.insert(bytes.str());
        }
    }
    std::multiset<std::string> unsynced;
    if (decompressor) unsynced.insert(batch.results.begin() + 1, batch.results.end());
    EXPECT_EQ(kept, unsynced);
}

INSTANTIATE_TEST_SUITE_P(Reliability, ManyFilesUnsynced, testing::ValuesIn(batches),
                         [](const auto& test) { return test.param.program; });

}  // namespace
}  // namespace kit::test

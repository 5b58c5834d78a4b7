#include "util/work_ahead_in_order.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// A run over `files` on `workers` threads, whose finish stops the run after `stop_after` when given.
struct Schedule {
    std::string name;
    unsigned workers;
    std::size_t files;
    std::optional<std::size_t> stop_after;
    friend void PrintTo(const Schedule& schedule, std::ostream* out) { *out << schedule.name; }
};

// What the run did, in the order it did it: each file settled or finished, and whether a work ran during a round,
// from its first settle to the finish that follows.
struct Events {
    std::atomic<bool> in_round = false;
    std::vector<std::size_t> settled;
    std::vector<std::size_t> finished;
    std::vector<std::size_t> rounds;  // how many files each round settled
    std::atomic<bool> work_ran_while_settling = false;
    bool settled_twice_or_late = false;
};

void run_schedule(const Schedule& schedule, Events& events) {
    std::size_t last_finished = 0;
    const auto work = [&](std::size_t i) {
        if (events.in_round) events.work_ran_while_settling = true;
        // Long enough for a round settled too early to overlap it.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (events.in_round) events.work_ran_while_settling = true;
        return i;
    };
    const auto settle = [&](std::size_t i, std::size_t& done) {
        EXPECT_EQ(done, i);
        events.in_round = true;
        if (!events.settled.empty() && events.settled.back() >= i) events.settled_twice_or_late = true;
        if (events.settled.empty() || events.finished.size() != last_finished) events.rounds.push_back(0);
        last_finished = events.finished.size();
        ++events.rounds.back();
        events.settled.push_back(i);
    };
    const auto finish = [&](std::size_t i, std::size_t&, const std::string&) {
        events.in_round = false;
        events.finished.push_back(i);
        return !schedule.stop_after || i < *schedule.stop_after;
    };
    WorkAheadInOrder<std::size_t> run(schedule.files, [](std::size_t) { return 0; }, work, finish, settle);
    run.run(schedule.workers);
}

class WorkAheadInOrderSettles : public testing::TestWithParam<Schedule> {};

// The settle step is where many-name runs sync their results: a file finished unsettled would take its name
// before it is on the disk.
TEST_P(WorkAheadInOrderSettles, EveryFileBeforeItFinishesInWholeRoundsWhileNoWorkRuns) {
    const Schedule& schedule = GetParam();
    Events events;
    run_schedule(schedule, events);
    const std::size_t finished = schedule.stop_after ? *schedule.stop_after + 1 : schedule.files;
    ASSERT_EQ(events.finished.size(), finished);
    for (std::size_t i = 0; i < finished; ++i) EXPECT_EQ(events.finished[i], i);
    ASSERT_GE(events.settled.size(), finished);
    for (std::size_t i = 0; i < events.settled.size(); ++i) EXPECT_EQ(events.settled[i], i);
    EXPECT_FALSE(events.settled_twice_or_late);
    EXPECT_FALSE(events.work_ran_while_settling);
    // Each round holds as many files as a run may hold, but the last: a sync of each file alone costs a commit
    // of the disk's journal each.
    const std::size_t round = schedule.workers == 1 ? 1 : most_files_held;
    for (std::size_t r = 0; r + 1 < events.rounds.size(); ++r) EXPECT_EQ(events.rounds[r], round) << "round " << r;
}

const Schedule schedules[] = {
    {"OneWorker", 1, 5, std::nullopt},
    {"OneFile", 8, 1, std::nullopt},
    {"FewerFilesThanARoundHolds", 8, 5, std::nullopt},
    {"SeveralRounds", 8, 3 * most_files_held + 7, std::nullopt},
    {"StoppedInTheSecondRound", 8, 3 * most_files_held, most_files_held + 3},
    {"OneWorkerStopped", 1, 9, 4},
};

INSTANTIATE_TEST_SUITE_P(Util, WorkAheadInOrderSettles, testing::ValuesIn(schedules),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kit

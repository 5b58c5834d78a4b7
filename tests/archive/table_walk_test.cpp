/*
 * Walks small hand-built archives and compares each step with expected text. walk() drives a
 * TableWalk to its end or its first failed check and turns each result into a line, so that one
 * comparison of vectors covers order, positions and sizes together. The archives are made of
 * 16-byte entries with the offset at byte 12, and a member ends where the next entry's offset
 * points, so even the last member needs an entry after it.
 */
#include "archive/table_walk.hpp"
#include "tests/support/table_archive.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit::test {
namespace {

// Every step of a walk, in words: a member as "NAME POSITION START END SIZE" and where its data lie in the
// archive, "end", or the number of the failed check.
std::vector<std::string> walk(const std::string& text) {
    // Exactly as large as the archive, so that a read past it is a read past the allocation.
    const std::vector<std::uint8_t> archive(text.begin(), text.end());
    TableWalk table(archive);
    std::vector<std::string> steps;
    // The longest case takes three steps, so the limit is reached only by a walk that fails to
    // stop, which then fails the test instead of hanging it.
    for (int step = 0; step < 100; ++step) {
        const TableStep next = table.next();
        if (const auto* check = std::get_if<BoundsCheck>(&next)) {
            steps.push_back("check " + std::to_string(static_cast<int>(*check)));
            return steps;
        }
        // A step that is neither a check nor a member is the end of the table.
        const auto* member = std::get_if<TableMember>(&next);
        if (member == nullptr) {
            steps.push_back("end");
            return steps;
        }
        std::string line = std::string(member->name) + " " + std::to_string(member->offset_position) + " " +
                           std::to_string(member->start) + " " + std::to_string(member->end) + " " +
                           std::to_string(member->size());
        if (member->data) {
            // The distance from the archive's first byte has a meaning only because the data are a
            // view into this same array, not a copy.
            line += " data at " + std::to_string(member->data->data() - archive.data()) + "+" +
                    std::to_string(member->data->size());
        } else {
            line += " outside";
        }
        steps.push_back(line);
    }
    ADD_FAILURE() << "the walk does not end";
    return steps;
}

struct WalkCase {
    const char* what;
    std::string archive;
    std::vector<std::string> steps;
};

// A's entry fills bytes 0 to 15, the terminator 16 to 31, and "x" is byte 32. A's end, 33, is the
// terminator's offset, read at 28.
const std::string one_member = entry("A", 32) + terminator(33) + "x";
// 48 bytes, with offset fields at 12, 28 and 44. Both strings must stay above the table below,
// which is built from them at start-up in order of definition.
const std::string three_entries = entry("A", 32) + entry("B", 33) + entry("C", 34);

// An offset field with fewer than two bytes present fails the first check of its pair (17 or 23),
// one with two or three bytes the second (18 or 24). Data are given only for a start below the
// archive's size and an end from the start up to that size: in 33 bytes, 31 to 33 is inside and 31
// to 34 is not. Sizes wrap at 32 bits, so 32 to 31 shows 4294967295.
const WalkCase cases[] = {
    {"empty", "", {"check 17"}},
    {"13 bytes", std::string(13, 'A'), {"check 17"}},
    {"13 bytes, first byte zero", std::string(13, '\0'), {"check 17"}},
    {"14 bytes", std::string(14, 'A'), {"check 18"}},
    {"15 bytes, first byte zero", std::string(15, '\0'), {"check 18"}},
    {"16 bytes, first byte zero", terminator(0), {"end"}},
    {"16 bytes", entry("A", 0), {"check 23"}},
    {"next offset field missing its second byte", one_member.substr(0, 29), {"check 23"}},
    {"next offset field missing its last two bytes", one_member.substr(0, 30), {"check 24"}},
    {"next offset field missing its last byte", one_member.substr(0, 31), {"check 24"}},
    {"next offset field whole", one_member.substr(0, 32), {"A 12 32 33 1 outside", "end"}},
    {"one member", one_member, {"A 12 32 33 1 data at 32+1", "end"}},
    {"second entry's next offset field missing its second byte", three_entries.substr(0, 45),
     {"A 12 32 33 1 data at 32+1", "check 23"}},
    {"second entry's next offset field missing its last two bytes", three_entries.substr(0, 46),
     {"A 12 32 33 1 data at 32+1", "check 24"}},
    {"second entry's next offset field missing its last byte", three_entries.substr(0, 47),
     {"A 12 32 33 1 data at 32+1", "check 24"}},
    {"no terminator", three_entries, {"A 12 32 33 1 data at 32+1", "B 28 33 34 1 data at 33+1", "check 23"}},
    {"the terminator's name after its zero byte is ignored", entry("A", 32) + entry(std::string("\0JUNK", 5), 33) + "x",
     {"A 12 32 33 1 data at 32+1", "end"}},
    {"twelve-byte name and a name with bytes after its zero",
     entry("ABCDEFGHIJKL", 48) + entry(std::string("B\0CDEFGHIJK", 11), 49) + terminator(50) + "xy",
     {"ABCDEFGHIJKL 12 48 49 1 data at 48+1", "B 28 49 50 1 data at 49+1", "end"}},
    {"members inside the table", entry("HEAD", 0) + entry("REST", 16) + terminator(48),
     {"HEAD 12 0 16 16 data at 0+16", "REST 28 16 48 32 data at 16+32", "end"}},
    {"empty member below the end", entry("E", 32) + terminator(32) + "x", {"E 12 32 32 0 data at 32+0", "end"}},
    {"empty member at the end", entry("E", 32) + terminator(32), {"E 12 32 32 0 outside", "end"}},
    {"member up to the end", entry("L", 31) + terminator(33) + "x", {"L 12 31 33 2 data at 31+2", "end"}},
    {"member one past the end", entry("L", 31) + terminator(34) + "x", {"L 12 31 34 3 outside", "end"}},
    {"start at the end", entry("S", 33) + terminator(33) + "x", {"S 12 33 33 0 outside", "end"}},
    {"end below the start", entry("R", 32) + terminator(31) + "x", {"R 12 32 31 4294967295 outside", "end"}},
    {"highest offsets", entry("H", 0xFFFFFFFF) + terminator(0) + "x", {"H 12 4294967295 0 1 outside", "end"}},
};

TEST(TableWalk, MakesTheChecksInOrderAtTheirBoundaries) {
    for (const WalkCase& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(walk(test.archive), test.steps);
    }
}

}  // namespace
}  // namespace kit::test

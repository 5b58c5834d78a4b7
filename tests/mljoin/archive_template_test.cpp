/*
 * Checks in memory how a table archive is planned anew, with no program run and no file touched.
 * The bytes of a small archive go through read_template, which gives a template, a refusal or a
 * call for more bytes. From the template and new member sizes lay_out works out the offsets, and
 * the table, the padding and the listing are then derived from that layout. Tables consist of
 * 16-byte entries, so n members and the terminator take 16 * (n + 1) bytes.
 */
#include "mljoin/archive_template.hpp"
#include "tests/support/table_archive.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit {
namespace {

// Built from the iterator range, so the zero bytes inside table entries are kept.
std::vector<std::uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The template of an archive rebuilt with members of other sizes cuts back into exactly those members.
TEST(ArchiveTemplate, AssemblesWhatCutsBack) {
    const auto archive = as_bytes(test::entry("A", 0x30) + test::entry("B", 0x31) + test::terminator(0x33) + "abcT");
    const auto read = read_template("A.DAT", archive, archive.size());
    ASSERT_TRUE(std::holds_alternative<ArchiveTemplate>(read));
    const auto& plan = std::get<ArchiveTemplate>(read);
    EXPECT_EQ(plan.table_end, 0x30u);
    EXPECT_EQ(plan.data_start, 0x30u);
    EXPECT_EQ(plan.data_end, 0x33u);
    const std::vector<std::uint64_t> sizes = {5, 0};
    // A grows from 1 byte to 5 and B shrinks to none. With padding to 4, A ends at 0x35 and B
    // starts at 0x38; the tail byte T, which is kept, makes the size 0x39.
    const auto layout = lay_out(plan, sizes, 4, archive.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->starts, (std::vector<std::uint32_t>{0x30, 0x38}));
    EXPECT_EQ(layout->data_end, 0x38u);
    EXPECT_EQ(layout->size, 0x39u);
    const auto table = new_table(archive, plan, *layout);
    EXPECT_EQ(table, as_bytes(test::entry("A", 0x30) + test::entry("B", 0x38) + test::terminator(0x38)));
    EXPECT_EQ(padding_after(*layout, sizes, 0), 3u);
    EXPECT_EQ(padding_after(*layout, sizes, 1), 0u);
    std::string stray;
    // The listing counts padding as part of a member: A shows 8 bytes, its own 5 and 3 of padding.
    EXPECT_EQ(cut_listing(table, plan, *layout, stray),
              "sizeofs: 000c fofs: 0030 nofs: 0038 fsize: 0008\nname : A\n\n"
              "sizeofs: 001c fofs: 0038 nofs: 0038 fsize: 0000\nname : B\n\n");
}

// The table is read from the archive's first bytes: a head that holds it gives the template of the whole, a
// shorter one asks for more, and only the whole archive gives the refusal of a table that runs past its end.
TEST(ArchiveTemplate, ReadsTheTableFromTheHead) {
    const auto archive = as_bytes(test::entry("A", 0x30) + test::entry("B", 0x31) + test::terminator(0x33) + "abcT");
    for (std::size_t length = 0; length <= archive.size(); ++length) {
        const auto read = read_template("A.DAT", std::span(archive).first(length), archive.size());
        if (length < 0x30) {
            EXPECT_TRUE(std::holds_alternative<ShortHead>(read)) << length;
            continue;
        }
        // At length 0x30 the table is complete and no member byte is there yet. That is enough, as
        // data_end may lie past the head.
        ASSERT_TRUE(std::holds_alternative<ArchiveTemplate>(read)) << length;
        const auto& plan = std::get<ArchiveTemplate>(read);
        ASSERT_EQ(plan.members.size(), 2u);
        EXPECT_EQ(plan.members[1].name, "B");
        EXPECT_EQ(plan.data_start, 0x30u);
        EXPECT_EQ(plan.data_end, 0x33u);
    }
    // One entry and two bytes more: after 17 of these 18 bytes a terminator could still follow,
    // after all 18 it cannot.
    const auto unended = as_bytes(test::entry("A", 0x20) + "xx");
    EXPECT_TRUE(
        std::holds_alternative<ShortHead>(read_template("A.DAT", std::span(unended).first(17), unended.size())));
    const auto whole = read_template("A.DAT", unended, unended.size());
    ASSERT_TRUE(std::holds_alternative<Refusal>(whole));
    EXPECT_EQ(std::get<Refusal>(whole).text, "its table runs past the end of the archive");
}

TEST(ArchiveTemplate, ResultOf4GiBIsRefused) {
    const auto archive = as_bytes(test::entry("A", 0x20) + test::terminator(0x20));
    const auto parsed = read_template("A.DAT", archive, archive.size());
    const auto& plan = std::get<ArchiveTemplate>(parsed);
    // The table's 0x20 bytes and this size end at 0xFFFFFFFF, the highest offset 32 bits can hold.
    const std::vector<std::uint64_t> fits = {0xFFFFFFFFu - 0x20};
    const std::vector<std::uint64_t> too_large = {0xFFFFFFFFu - 0x1F};
    EXPECT_TRUE(lay_out(plan, fits, 1, archive.size()));
    EXPECT_FALSE(lay_out(plan, too_large, 1, archive.size()));
    // The size that fits unpadded fails here, because rounding its end 0xFFFFFFFF up to 16 gives
    // 0x100000000.
    EXPECT_FALSE(lay_out(plan, fits, 16, archive.size()));
}

}  // namespace
}  // namespace kit

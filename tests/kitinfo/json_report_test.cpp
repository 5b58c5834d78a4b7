/*
 * Checks the JSON text written for names and errors that hold arbitrary bytes. Reports are parsed
 * back with nlohmann::json, which throws on malformed JSON or invalid UTF-8, so a bad escape fails
 * a test even where no value is compared.
 */
#include "kitinfo/json_report.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace kit {
namespace {

struct NameCase {
    const char* what;
    std::string name;
    std::string json;  // the object's first member as written
};

// Every escape a name can need, and names that are not valid UTF-8: written exactly so, and read back.
TEST(JsonReport, WritesEveryNameExactly) {
    const NameCase cases[] = {
        {"plain", "A.BIN", R"("file":"A.BIN")"},
        {"quote and backslash", "a\"b\\c", R"("file":"a\"b\\c")"},
        {"control characters", std::string("\n\t\x01\x1f\x7f", 5), "\"file\":\"\\n\\t\\u0001\\u001f\x7f\""},
        {"beyond U+FFFF, kept as UTF-8", "\xF0\x9F\x8E\xB5.ZMD", "\"file\":\"\xF0\x9F\x8E\xB5.ZMD\""},
        {"each invalid byte replaced", "a\xFF\xE2\x82.b",
         "\"file\":\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.b\",\"file_bytes\":\"61ffe2822e62\""},
        {"a surrogate encoded", "\xED\xA0\x80", "\"file\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"file_bytes\":\"eda080\""},
    };
    for (const NameCase& c : cases) {
        const std::string object = json_report(c.name, Description{});
        // The prefix runs on to "form", so a valid name with a needless "file_bytes" after it
        // would fail.
        EXPECT_TRUE(object.starts_with("{" + c.json + ",\"form\":[]")) << c.what << ": " << object;
        const nlohmann::json parsed = nlohmann::json::parse(object);
        // Where "file_bytes" is present, "file" holds U+FFFD for the invalid bytes and cannot
        // equal the name.
        if (!parsed.contains("file_bytes")) {
            EXPECT_EQ(parsed["file"], c.name) << c.what;
        }
    }
}

TEST(JsonReport, MemberNamesCarryTheirBytes) {
    Description description;
    description.archive = ArchiveReport{{MemberReport{"M\xC0.LZ", 0x20, 4, {}}}, 0};
    const nlohmann::json parsed = nlohmann::json::parse(json_report("x.arc", description));
    // 0xC0 never occurs in UTF-8: the readable name gets U+FFFD for it, while the hex keeps all
    // five bytes, 4d c0 2e 4c 5a.
    EXPECT_EQ(parsed["members"][0]["name"], "M\xEF\xBF\xBD.LZ");
    EXPECT_EQ(parsed["members"][0]["name_bytes"], "4dc02e4c5a");
    EXPECT_EQ(parsed["mlcut_stops"][0]["member"], 0);
}

TEST(JsonReport, ErrorTextsAreMadeValidToo) {
    const nlohmann::json parsed = nlohmann::json::parse(json_error("f", "bad \xFF text"));
    EXPECT_EQ(parsed["error"], "bad \xEF\xBF\xBD text");
}

}  // namespace
}  // namespace kit

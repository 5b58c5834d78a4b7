/*
 * Checks that a manifest survives being written as JSON and read again, and that the reader turns
 * down a damaged one with an exact message. All tests but the last start from one valid manifest,
 * `sample`; those for refusals parse its JSON, make one change and give the text to
 * `read_manifest`, which returns either a manifest or a refusal. The messages count parts from 0,
 * and several of them depend on the offsets and sizes that `sample` sets.
 */
#include "manifest/manifest_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace kit {
namespace {

using Json = nlohmann::ordered_json;

// The text of the refusal read_manifest gives, which must be about the folder named; none for a manifest it reads.
std::string refusal_text(const std::variant<Manifest, Refusal>& read) {
    const auto* refusal = std::get_if<Refusal>(&read);
    if (refusal == nullptr) return "";
    // EXPECT and not ASSERT, which needs a function that returns void.
    EXPECT_EQ(refusal->name, "dir");
    return refusal->text;
}

ManifestPart stream_part(std::string name, std::string file, std::uint32_t offset, std::uint32_t length) {
    // The list fills the members in the order they are declared, so it must follow any change of
    // that order.
    return {std::move(name), std::move(file), PartForm::signed_stream, offset, length, {1, 2}, 0, 1, 5120, {3, 4}};
}

// An archive of a stream, a padded stream, a raw member whose name is not UTF-8 and an empty one.
Manifest sample() {
    Manifest manifest;
    manifest.kit = "gamedata-kit 1.0.0";
    manifest.source_name = "SCRIPT.ARC";
    // The parts must lie end to end within these 8192 bytes: 80 + 100 = 180, 180 + 2048 = 2228,
    // 2228 + 12 = 2240. The bytes from 2240 on belong to no part, and the manifest is read all the
    // same.
    manifest.source = {8192, {0x1111, 0x2222}};
    manifest.form = SourceForm::table_archive;
    manifest.parts.push_back(stream_part("A.LZ", "A.LZ", 80, 100));
    ManifestPart padded = stream_part("B.LZ", "B.LZ", 180, 2048);
    padded.form = PartForm::size_prefixed_stream;
    // Less than `pad_to` and less than the part's length, both 2048; the case that raises it to
    // 2048 relies on that.
    padded.padding = 1000;
    padded.pad_to = 2048;
    manifest.parts.push_back(padded);
    // The escape \xFF ends at the dot, which is no hexadecimal digit. A raw part's file is its
    // stored bytes, so the length 12 and the checksum {5, 6} each stand twice.
    manifest.parts.push_back({"C\xFF.BIN", "C_~2.BIN", PartForm::raw, 2228, 12, {5, 6}, 0, 1, 12, {5, 6}});
    manifest.parts.push_back({"EMPTY", "EMPTY", PartForm::raw, 2240, 0, {7, 8}, 0, 1, 0, {7, 8}});
    return manifest;
}

TEST(Manifest, ReadsBackWhatItWrote) {
    const Manifest manifest = sample();
    const std::variant<Manifest, Refusal> read = read_manifest(manifest_json(manifest), "dir");
    // A refusal must stop the test here, since the std::get below would throw. The message is
    // built only on failure, so its own std::get is not reached when a manifest was read.
    ASSERT_TRUE(std::holds_alternative<Manifest>(read)) << std::get<Refusal>(read).text;
    EXPECT_EQ(std::get<Manifest>(read), manifest);
}

TEST(Manifest, WritesNamesAsTheirBytesAndTheFormsByName) {
    const Json json = Json::parse(manifest_json(sample()));
    EXPECT_EQ(json["schema"], 1);
    EXPECT_EQ(json["form"], "table-archive");
    // JSON text is UTF-8, which cannot hold the byte 0xFF, so the name goes as two digits a byte:
    // 43 is "C", ff the odd byte, 2e the dot and 42494e "BIN".
    EXPECT_EQ(json["parts"][2]["name_bytes"], "43ff2e42494e");
    EXPECT_EQ(json["parts"][2]["file"], "C_~2.BIN");
    EXPECT_EQ(json["parts"][1]["form"], "size-prefixed-stream");
    EXPECT_EQ(json["source"]["checksum"], "00000000000011110000000000002222");
}

TEST(Manifest, AnOlderSchemaThanTodaysIsNoneYetSoOnlyOneReads) {
    Json json = Json::parse(manifest_json(sample()));
    // The rest of the manifest stays valid, so the number alone brings the refusal.
    json["schema"] = 2;
    EXPECT_EQ(refusal_text(read_manifest(json.dump(), "dir")),
              "the manifest is of schema 2, newer than this kit reads (1); a newer kit repacks it");
}

struct RefusalCase {
    // Ends the test's name, so it must be unique and hold only letters, digits and underscores.
    std::string label;
    std::function<void(Json&)> change;
    std::string refusal;
};

class ManifestRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ManifestRefusal, IsRefusedWithItsReason) {
    // Parsed anew for each case, so that no change carries over into another.
    Json json = Json::parse(manifest_json(sample()));
    GetParam().change(json);
    EXPECT_EQ(refusal_text(read_manifest(json.dump(), "dir")), GetParam().refusal);
}

// Part 1 and not part 0, so that "A.LZ" clashes with a part before it.
void set_file(Json& json, const std::string& file) { json["parts"][1]["file"] = file; }

// The name stands in the message as it is, without escapes: ..\B.LZ shows one backslash.
std::string not_plain(const std::string& file) {
    return "part 1: the file \"" + file + "\" is not a plain name inside the folder";
}

// The numbers are set against `sample`. Part 0 ends at 80 + 100 = 180, so an offset of 181 leaves
// a gap of one byte. With a source of 2000 bytes part 0 still fits, and part 1, which ends at 180
// + 2048 = 2228, is the one named. A raw part of 12 bytes cannot have a decoded size of 13.
// 4294967296 is one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Crafted, ManifestRefusal,
    testing::Values(
        RefusalCase{"separator", [](Json& j) { set_file(j, "sub/B.LZ"); }, not_plain("sub/B.LZ")},
        RefusalCase{"backslash", [](Json& j) { set_file(j, "..\\B.LZ"); }, not_plain("..\\B.LZ")},
        RefusalCase{"dot_dot", [](Json& j) { set_file(j, ".."); }, not_plain("..")},
        RefusalCase{"dot", [](Json& j) { set_file(j, "."); }, not_plain(".")},
        RefusalCase{"absolute", [](Json& j) { set_file(j, "/etc/passwd"); }, not_plain("/etc/passwd")},
        RefusalCase{"drive", [](Json& j) { set_file(j, "C:B.LZ"); }, not_plain("C:B.LZ")},
        RefusalCase{"empty_file", [](Json& j) { set_file(j, ""); }, not_plain("")},
        RefusalCase{"file_twice", [](Json& j) { set_file(j, "A.LZ"); },
                    "part 1: the file \"A.LZ\" is named twice"},
        RefusalCase{"schema_zero", [](Json& j) { j["schema"] = 0; },
                    "the manifest is of schema 0, which no kit writes"},
        RefusalCase{"schema_text", [](Json& j) { j["schema"] = "1"; },
                    "the manifest: \"schema\" is not a whole number from 0 to 4294967295"},
        RefusalCase{"no_parts", [](Json& j) { j.erase("parts"); }, "the manifest has no \"parts\""},
        RefusalCase{"parts_object", [](Json& j) { j["parts"] = Json::object(); },
                    "the manifest: \"parts\" is not an array"},
        RefusalCase{"part_not_object", [](Json& j) { j["parts"][0] = 5; }, "part 0 is not an object"},
        RefusalCase{"negative_offset", [](Json& j) { j["parts"][0]["offset"] = -1; },
                    "part 0: \"offset\" is not a whole number from 0 to 4294967295"},
        RefusalCase{"fraction", [](Json& j) { j["parts"][0]["length"] = 1.5; },
                    "part 0: \"length\" is not a whole number from 0 to 4294967295"},
        RefusalCase{"too_large", [](Json& j) { j["source"]["size"] = 4294967296; },
                    "the source: \"size\" is not a whole number from 0 to 4294967295"},
        RefusalCase{"gap", [](Json& j) { j["parts"][1]["offset"] = 181; },
                    "part 1: it does not start where the part before it ends"},
        RefusalCase{"beyond_source", [](Json& j) { j["source"]["size"] = 2000; }, "part 1: it ends beyond the source"},
        RefusalCase{"checksum_short", [](Json& j) { j["parts"][0]["stored_checksum"] = "abc"; },
                    "part 0: \"stored_checksum\" is not a checksum of 32 hexadecimal digits"},
        RefusalCase{"name_not_hex", [](Json& j) { j["parts"][0]["name_bytes"] = "4"; },
                    "part 0: \"name_bytes\" is not hexadecimal bytes"},
        RefusalCase{"unknown_form", [](Json& j) { j["parts"][0]["form"] = "zip"; },
                    "part 0: \"form\" is no form this kit knows: \"zip\""},
        RefusalCase{"unknown_source_form", [](Json& j) { j["form"] = "tar"; },
                    "the manifest: \"form\" is no form this kit knows: \"tar\""},
        RefusalCase{"padding_past_sector", [](Json& j) { j["parts"][1]["padding"] = 2048; },
                    "part 1: its padding does not fit \"pad_to\" or its length"},
        RefusalCase{"raw_decoded_size", [](Json& j) { j["parts"][2]["decoded_size"] = 13; },
                    "part 2: a raw part's file is its stored bytes, and has no padding"},
        RefusalCase{"source_not_object", [](Json& j) { j["source"] = 1; },
                    "the manifest: \"source\" is not an object"},
        RefusalCase{"not_an_object", [](Json& j) { j = Json::array(); }, "the manifest is not a JSON object"}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return param.param.label; });

TEST(Manifest, TextThatIsNoJsonIsRefused) {
    // An object left open, a comma with nothing after it and a byte that UTF-8 never uses share
    // one message, which gives neither position nor cause.
    for (const std::string text : {"", "{", "{\"schema\": 1,}", "\xFF"}) {
        EXPECT_EQ(refusal_text(read_manifest(text, "dir")), "the manifest is not valid JSON") << text;
    }
}

}  // namespace
}  // namespace kit

// kitrepack's reader of the manifest, which is outside input: whatever the text, it refuses it or gives a
// manifest whose every part file is a plain name of the folder and whose parts follow one another inside the
// source, and which the writer writes into a text that reads back as the same manifest.
#include "fuzz/fuzz_check.hpp"
#include "manifest/manifest_json.hpp"
#include "manifest/part_file_name.hpp"

#include <string_view>

using kit::fuzz::check;
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const auto read = kit::read_manifest({reinterpret_cast<const char*>(bytes), size}, "dir");
    if (const auto* refusal = std::get_if<kit::Refusal>(&read)) {
        check(refusal->name == "dir" && !refusal->text.empty(), "a manifest refused without a reason");
        return 0;
    }
    const kit::Manifest& manifest = std::get<kit::Manifest>(read);
    std::uint64_t end = kit::head_size(manifest);
    for (const kit::ManifestPart& part : manifest.parts) {
        check(kit::is_part_file_name(part.file, "dir"), "a part file that is no plain name of the folder");
        check(part.offset == end, "a part that does not start where the one before ends");
        end += part.length;
    }
    check(end <= manifest.source.size, "parts that run past the source");
    const auto again = kit::read_manifest(kit::manifest_json(manifest), "dir");
    check(std::holds_alternative<kit::Manifest>(again) && std::get<kit::Manifest>(again) == manifest,
          "the manifest written again reads back otherwise");
    return 0;
}

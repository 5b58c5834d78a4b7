// kitinfo's description of arbitrary bytes: it never reads outside them (the fuzzer's buffer is exactly as long
// as the data), and both reports of it are whole: the text ends with its summary line, the JSON reads back.
#include "fuzz/fuzz_check.hpp"
#include "identify/description.hpp"
#include "kitinfo/json_report.hpp"
#include "kitinfo/text_report.hpp"

#include <nlohmann/json.hpp>

using kit::fuzz::check;
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const kit::Description description = kit::describe({bytes, size});
    const kit::StreamCount count = kit::count_streams(description);
    check(count.not_clean <= count.tested, "more streams not clean than tested");
    const std::string text = kit::text_report("f", description);
    check(!text.empty() && text.back() == '\n', "the text report does not end with a line");
    const nlohmann::json json = nlohmann::json::parse(kit::json_report("f", description), nullptr, false);
    check(!json.is_discarded(), "the JSON report does not read back");
    check(json["streams_tested"] == count.tested, "the JSON report counts other streams");
    return 0;
}

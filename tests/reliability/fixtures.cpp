/*
 * Builds inputs and expected text for the reliability tests. Both decompressor inputs are a size
 * header followed by a stream from stream_of, which either runs the encoder or stores literals.
 * The other functions here make sample content, mask random names so that outputs compare equal,
 * and give the fault shim its settings.
 */
#include "tests/reliability/fixtures.hpp"

#include "tests/support/literal_stream.hpp"
#include "tests/support/stream_files.hpp"

#include <charconv>

namespace kit::test {

std::string reliability_case_name(const testing::TestParamInfo<ReliabilityCase>& info) {
    return info.param.program + "_" + info.param.run.name;
}

void PrintTo(const ReliabilityCase& test_case, std::ostream* stream) {
    *stream << test_case.program << " " << test_case.run.name;
}

std::string stream_of(std::string_view content, LzssAddressing addressing, Coding coding) {
    return coding == Coding::encoded ? encoded(content, addressing) : literal_stream(content);
}

std::string mlext_input(std::string_view content, Coding coding) {
    // The header's size field is 32 bits, so content of 4 GiB or more would wrap.
    return le32(static_cast<std::uint32_t>(content.size())) + stream_of(content, LzssAddressing::Relative, coding);
}

std::string drext_input(std::string_view content, Coding coding) {
    return "Lzs1" + be32(static_cast<std::uint32_t>(content.size())) +
           stream_of(content, LzssAddressing::Absolute, coding);
}

std::string masked_temporary_names(std::string text) {
    constexpr std::string_view prefix = ".kit-";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + prefix.size())) {
        // The mask is as long as the random part, and holds no prefix for the next search to find.
        text.replace(at + prefix.size(), 6, "XXXXXX");
    }
    return text;
}

// Every test process makes tens of megabytes of it as its tables are registered.
std::string sample_text(std::size_t size) {
    constexpr std::string_view rest = ": every byte of the user's data, in order.\n";
    std::string text;
    // The slack holds the last line's overshoot: 48 fixed bytes and up to 16 digits.
    text.reserve(size + 64);
    char number[24];
    for (std::size_t line = 0; text.size() < size; ++line) {
        text += "line ";
        text.append(number, std::to_chars(number, number + sizeof number, line).ptr);
        text += rest;
    }
    text.resize(size);
    return text;
}

#ifdef KIT_FAULT_SHIM
std::vector<std::string> fault(const std::string& call, const std::string& file, const std::string& action,
                               int after) {
    // AddressSanitizer would otherwise stop a program that has another library preloaded ahead of
    // its runtime.
    return {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0", "KIT_FAULT_CALL=" + call,
            "KIT_FAULT_FILE=" + file, "KIT_FAULT_ACTION=" + action, "KIT_FAULT_AFTER=" + std::to_string(after)};
}
#endif

}  // namespace kit::test

#include "tests/reliability/fixtures.hpp"

#include "stream_file/decompress_command.hpp"
#include "lzss/encode_lzss.hpp"
#include "tests/support/literal_stream.hpp"

#include <cstdio>

namespace kit::test {
namespace {

std::string encode(std::string_view content, LzssAddressing addressing) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    const std::vector<std::uint8_t> stream = encode_lzss({bytes, content.size()}, addressing);
    return {stream.begin(), stream.end()};
}

std::string le32(std::uint32_t value) {
    return bytes({int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF), int(value >> 24)});
}

std::string be32(std::uint32_t value) {
    return bytes({int(value >> 24), int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)});
}

template <typename... Values>
std::string format(const char* format, Values... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

}  // namespace

std::string reliability_case_name(const testing::TestParamInfo<ReliabilityCase>& info) {
    return info.param.program + "_" + info.param.run.name;
}

void PrintTo(const ReliabilityCase& test_case, std::ostream* stream) {
    *stream << test_case.program << " " << test_case.run.name;
}

std::string stream_of(std::string_view content, LzssAddressing addressing, Coding coding) {
    return coding == Coding::encoded ? encode(content, addressing) : literal_stream(std::string(content));
}

std::string mlext_input(std::string_view content, Coding coding) {
    return le32(static_cast<std::uint32_t>(content.size())) + stream_of(content, LzssAddressing::Relative, coding);
}

std::string drext_input(std::string_view content, Coding coding) {
    return "Lzs1" + be32(static_cast<std::uint32_t>(content.size())) +
           stream_of(content, LzssAddressing::Absolute, coding);
}

std::string decompress_banner(std::string_view program) {
    const char* title = program == "mlext" ? "Miralune decompress tool" : "Korvanth decompress tool";
    return format("%s (%s) - gamedata kit\n", title, build_date());
}

std::string decompress_report(std::string_view program, std::string_view name, std::size_t compressed,
                              std::uint32_t original) {
    return decompress_banner(program) + "filename: " + std::string(name) + "\n" +
           format("compress size: %zu(0x%04zX)\n", compressed, compressed) +
           format("original size: %u(0x%04X)\n", original, original);
}

std::string kvcut_line(std::size_t length, std::size_t start, std::string_view name) {
    return format("%5zu 0x%04zx %.*s\n", length, start, static_cast<int>(name.size()), name.data());
}

std::string table_archive(std::initializer_list<std::pair<std::string_view, std::uint32_t>> entries,
                          std::uint32_t end, std::string_view data) {
    std::string archive;
    auto add = [&](std::string_view name, std::uint32_t start) {
        std::string field(name);
        field.resize(12, '\0');
        archive += field + le32(start);
    };
    for (const auto& [name, start] : entries) add(name, start);
    add("", end);
    return archive + std::string(data);
}

std::string mlcut_member(std::size_t index, std::uint32_t start, std::uint32_t end, std::string_view name) {
    return format("sizeofs: %04zx fofs: %04x nofs: %04x fsize: %04x\n", 16 * index + 12, start, end, end - start) +
           "name : " + std::string(name) + "\n\n";
}

std::string sample_text(std::size_t size) {
    std::string text;
    for (std::size_t line = 0; text.size() < size; ++line) {
        text += "line " + std::to_string(line) + ": every byte of the user's data, in order.\n";
    }
    text.resize(size);
    return text;
}

#ifdef KIT_FAULT_SHIM
std::vector<std::string> fault(const std::string& call, const std::string& file, const std::string& action,
                               int after) {
    return {"LD_PRELOAD=" KIT_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0", "KIT_FAULT_CALL=" + call,
            "KIT_FAULT_FILE=" + file, "KIT_FAULT_ACTION=" + action, "KIT_FAULT_AFTER=" + std::to_string(after)};
}
#endif

}  // namespace kit::test

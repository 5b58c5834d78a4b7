/*
 * Renders the lines the programs print and packs small table archives, so that tests can compare
 * them byte for byte. Text goes through format, numbers through le32 or be32. These two shift out
 * each byte and so give the same result on any machine.
 */
#include "tests/support/program_texts.hpp"

#include "stream_file/decompress_command.hpp"

#include <cstdio>

namespace kit::test {
namespace {

template <typename... Values>
std::string format(const char* format, Values... values) {
    // snprintf cuts what does not fit, so a line keeps at most 255 characters.
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

}  // namespace

std::string le32(std::uint32_t value) {
    return bytes({int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF), int(value >> 24)});
}

std::string be32(std::uint32_t value) {
    return bytes({int(value >> 24), int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)});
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
        // Pads a short name with zeros and cuts a long one, so an entry is 12 + 4 = 16 bytes.
        field.resize(12, '\0');
        archive += field + le32(start);
    };
    for (const auto& [name, start] : entries) add(name, start);
    // The nameless entry closes the table with the end of the data; with one member, data starts
    // at 2 * 16 = 32.
    add("", end);
    return archive + std::string(data);
}

std::string mlcut_member(std::size_t index, std::uint32_t start, std::uint32_t end, std::string_view name) {
    // An entry's start field follows its 12 bytes of name: entry 1 has it at 28, printed as 001c.
    return format("sizeofs: %04zx fofs: %04x nofs: %04x fsize: %04x\n", 16 * index + 12, start, end, end - start) +
           "name : " + std::string(name) + "\n\n";
}

}  // namespace kit::test

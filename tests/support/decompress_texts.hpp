#pragma once

#include "stream_file/decompress_command.hpp"
#include "tests/support/printed.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit::test {

// The line that opens every report of mlext and drext, with the date of the build.
inline std::string decompress_banner(std::string_view program) {
    const char* title = program == "mlext" ? "Miralune decompress tool" : "Korvanth decompress tool";
    return printed("%s (%s) - gamedata kit\n", title, build_date());
}
inline const std::string mlext_banner = decompress_banner("mlext");
inline const std::string drext_banner = decompress_banner("drext");

// The compressed size's line, then `original`: the original size's line, or what a run prints in its place.
inline std::string sizes(std::size_t compressed, const std::string& original) {
    return printed("compress size: %zu(0x%04zX)\n", compressed, compressed) + original;
}
inline std::string original_line(std::uint32_t size) { return printed("original size: %u(0x%04X)\n", size, size); }

// What mlext or drext prints for `name`, up to and including the original size.
inline std::string decompress_report(std::string_view program, std::string_view name, std::size_t compressed,
                                     std::uint32_t original) {
    return decompress_banner(program) + "filename: " + std::string(name) + "\n" +
           sizes(compressed, original_line(original));
}

inline const std::string complete = "\ncomplete.\n";

}  // namespace kit::test

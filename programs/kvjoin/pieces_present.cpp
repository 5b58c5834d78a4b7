#include "kvjoin/pieces_present.hpp"

#include "container/listing.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

namespace kit {
namespace {

// The ASCII name of a directory entry, upper case where the system ignores case; nothing for any other name,
// which cannot be a piece's.
template <typename Char>
std::optional<std::string> ascii_name(const std::basic_string<Char>& native) {
    std::string name;
    for (const Char c : native) {
        // Through unsigned char first, so that a signed char above 0x7F is not taken for a small value.
        if (static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c)) > 0x7F) return std::nullopt;
        auto ascii = static_cast<char>(c);
#ifdef _WIN32
        if (ascii >= 'a' && ascii <= 'z') ascii = static_cast<char>(ascii - 'a' + 'A');
#endif
        name.push_back(ascii);
    }
    return name;
}

// The number of the piece that `name` is the file of, if it is one.
std::optional<unsigned> piece_index(const std::string& name) {
    constexpr std::string_view prefix = "BGM";
    constexpr std::string_view suffix = ".ZMD";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - suffix.size();
    unsigned index = 0;
    const auto [end, error] = std::from_chars(first, last, index);
    // BGM5.ZMD or BGM005.ZMD is no piece's name: only the name kvcut writes is.
    if (error != std::errc{} || end != last || piece_name(index) != name) return std::nullopt;
    return index;
}

}  // namespace

std::error_code pieces_present(std::vector<unsigned>& indices) {
    indices.clear();
    std::error_code error;
    for (std::filesystem::directory_iterator entries(".", error), end; !error && entries != end;
         entries.increment(error)) {
        const auto name = ascii_name(entries->path().filename().native());
        if (!name) continue;
        if (const auto index = piece_index(*name)) indices.push_back(*index);
    }
    std::sort(indices.begin(), indices.end());
    return error;
}

}  // namespace kit

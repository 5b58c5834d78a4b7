#include "archive/member_name_system.hpp"

#include "util/utf16.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <windows.h>

namespace kit {
namespace {

// The devices that Windows finds in every folder, whatever follows the first dot. COM and LPT with the
// superscript digits ¹ ² ³ are devices too.
constexpr std::array<std::string_view, 32> device_names = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
    "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9", "LPT\xC2\xB2", "LPT\xC2\xB3",
    "CONIN$", "CONOUT$",
};

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return upper(x) == upper(y); });
}

bool is_device_name(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    return std::ranges::any_of(device_names, [stem](std::string_view device) {
        return equal_ignoring_ascii_case(stem, device);
    });
}

// Windows drops a trailing dot or blank from a name: "a." is the file "a".
bool is_changed_by_windows(std::string_view name) { return name.ends_with('.') || name.ends_with(' '); }

// An 8.3 short name such as BGM100~1.ZMD reaches a file whose long name is another: writing the member would
// replace that file. A wildcard would match files of other names too, and is no file name on Windows either.
bool reaches_another_file(std::string_view name, std::string_view folder) {
    const std::wstring wide = to_utf16(name);
    const std::wstring path = folder.empty() ? wide : to_utf16(std::string(folder) + "\\" + std::string(name));
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return ::CompareStringOrdinal(found.cFileName, -1, wide.c_str(), -1, TRUE) != CSTR_EQUAL;
}

}  // namespace

bool system_keeps_name(std::string_view name, std::string_view folder) {
    return !is_device_name(name) && !is_changed_by_windows(name) && !reaches_another_file(name, folder);
}

}  // namespace kit

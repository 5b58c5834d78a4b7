#include "util/arguments.hpp"

#include "util/utf16.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

namespace kit {
namespace {

struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

struct FindCloser {
    void operator()(HANDLE find) const { ::FindClose(find); }
};

// Where the pattern's own name starts: after its folder or drive.
std::size_t name_start(std::string_view pattern) {
    std::size_t separator = pattern.find_last_of("/\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// The names of the files in the pattern's folder that match it, in the order
// of NTFS folders (ordinal, ignoring case), whatever the file system keeps.
std::vector<std::wstring> matching_names(const std::string& pattern) {
    const std::wstring wide_pattern = to_utf16(pattern);
    const std::wstring name_pattern = to_utf16(std::string_view(pattern).substr(name_start(pattern)));
    WIN32_FIND_DATAW found;
    HANDLE search =
        ::FindFirstFileExW(wide_pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::unique_ptr<void, FindCloser> find(search);
    std::vector<std::wstring> names;
    do {
        std::wstring_view name = found.cFileName;
        // The search also matches the short 8.3 names, so that "*.bin" would take "data.binary" too.
        const bool matches = ::PathMatchSpecExW(found.cFileName, name_pattern.c_str(), PMSF_NORMAL) == S_OK;
        if (matches && name != L"." && name != L"..") names.emplace_back(name);
    } while (::FindNextFileW(find.get(), &found));
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int a_size = static_cast<int>(a.size()), b_size = static_cast<int>(b.size());
        return ::CompareStringOrdinal(a.data(), a_size, b.data(), b_size, TRUE) == CSTR_LESS_THAN;
    });
    return names;
}

}  // namespace

std::vector<std::string> command_line(int, char**) {
    // The runtime's argv is in the ANSI code page, which cannot hold every name; the wide command line can.
    int count = 0;
    std::unique_ptr<wchar_t*, LocalFreer> words(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!words) throw std::bad_alloc();
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(to_utf8(words.get()[i]));
    return args;
}

std::vector<std::string> expand_wildcards(std::vector<std::string> names) {
    std::vector<std::string> expanded;
    for (std::string& pattern : names) {
        std::vector<std::wstring> matches;
        if (pattern.find_first_of("*?") != std::string::npos) matches = matching_names(pattern);
        if (matches.empty()) {
            expanded.push_back(std::move(pattern));
            continue;
        }
        const std::string folder = pattern.substr(0, name_start(pattern));
        for (const std::wstring& match : matches) expanded.push_back(folder + to_utf8(match));
    }
    return expanded;
}

}  // namespace kit

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

namespace {

// The test runner under Wine names a file that proves this program was reached at all: a run that ends
// without it died in Wine's start-up and may be tried again. Made before any other static initialiser, so
// that no failure of ours can pass for one of Wine's.
[[gnu::constructor(101)]] void mark_started() {
    const wchar_t* marker = ::_wgetenv(L"KIT_STARTED_MARKER");
    if (marker == nullptr) return;
    HANDLE file = ::CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
}

}  // namespace

// GoogleTest's own main, but with standard output in binary mode: CTest reads
// the list of tests line by line and would take a CR for part of a name.
int main(int argc, char** argv) {
    if (::_setmode(::_fileno(stdout), _O_BINARY) == -1) return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

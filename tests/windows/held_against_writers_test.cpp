// A file that a run of the kit holds to replace it: on Windows no other program can write to it meanwhile, so
// that nothing it writes is lost under the result, and every other may still read it.
#include "tests/support/temp_dir.hpp"
#include "util/file.hpp"
#include "util/utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include <windows.h>

namespace kit::test {
namespace {

// The error of opening `path` with `access`, sharing it as widely as there is; 0 when it opens.
DWORD open_error(const std::string& path, DWORD access) {
    const DWORD every_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = ::CreateFileW(to_utf16(path).c_str(), access, every_sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
    ::CloseHandle(handle);
    return 0;
}

TEST(HeldAgainstWriters, OthersMayReadItButNotWriteToIt) {
    TempDir dir;
    dir.put("x", "the only copy");
    const std::string path = utf8_name(dir.path() / "x");
    std::error_code error;
    File held = File::open_to_replace(path, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(open_error(path, GENERIC_WRITE), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(open_error(path, GENERIC_READ), DWORD{0});
    held = File();
    EXPECT_EQ(open_error(path, GENERIC_WRITE), DWORD{0});
    EXPECT_EQ(dir.tree(), (FileTree{{"x", "the only copy"}}));
}

}  // namespace
}  // namespace kit::test

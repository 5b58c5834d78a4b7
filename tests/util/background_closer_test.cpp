#include "tests/support/temp_dir.hpp"
#include "util/background_closer.hpp"
#include "util/file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

namespace kit {
namespace {

using test::TempDir;

// A file opened to be replaced holds the kit's lock for as long as it is open, so a second open of it tells
// whether the first is closed yet.
bool held_by_this_run(const std::string& path) {
    std::error_code error;
    File second = File::open_to_replace(path, error);
    return error == in_use_by_another_run();
}

// More files than may wait at once, so that the hand-overs wait for room as well as pass.
TEST(BackgroundCloser, ClosesEveryFileHandedOverBeforeItEnds) {
    TempDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) {
        dir.put(name, "content");
        paths.push_back((dir.path() / name).string());
    }
    {
        BackgroundCloser closer(2);
        for (const std::string& path : paths) {
            std::error_code error;
            File file = File::open_to_replace(path, error);
            ASSERT_FALSE(error) << path;
            ASSERT_TRUE(held_by_this_run(path)) << path;
            closer.close(std::move(file));
        }
    }
    for (const std::string& path : paths) EXPECT_FALSE(held_by_this_run(path)) << path;
}

}  // namespace
}  // namespace kit

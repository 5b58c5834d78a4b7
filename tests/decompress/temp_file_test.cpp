// What "@@TMP@@.DAT" and the input may be besides plain files of the
// runner's own: links, another user's file, a pipe. Nothing is ever written
// through a planted temporary file, and an input link is replaced by name.
#include "tests/support/bytes.hpp"
#include "tests/support/case.hpp"
#include "tests/support/decompress_texts.hpp"
#include "tests/support/literal_stream.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::test {
namespace {

namespace fs = std::filesystem;

const std::string text = "Every byte of the user's data, in order.";
const std::string mlext_file = le32(40) + literal_stream(text);
const std::string drext_file = "Lzs1" + be32(40) + literal_stream(text);
const std::string unsigned_file = "Lzs2" + be32(40) + literal_stream(text);
const std::string victim = "a file of the user's own";

void must(bool done, const char* what) {
    if (!done) throw std::runtime_error(what);
}

void own_by_another_user(const fs::path& path) {
    // As root, which CI is: a user the runner is not.
    ASSERT_EQ(::geteuid(), 0u) << "giving a file to another user needs root";
    must(::lchown(path.c_str(), 12345, 12345) == 0, "lchown");
}

struct Planted {
    std::string name;
    std::function<void(const fs::path& dir)> plant;
};

const Planted planted[] = {
    {"SymbolicLink", [](const fs::path& dir) { fs::create_symlink("victim", dir / "@@TMP@@.DAT"); }},
    {"DanglingLink", [](const fs::path& dir) { fs::create_symlink("nowhere", dir / "@@TMP@@.DAT"); }},
    {"HardLink", [](const fs::path& dir) { fs::create_hard_link(dir / "victim", dir / "@@TMP@@.DAT"); }},
    {"AnotherUsersFile",
     [](const fs::path& dir) {
         write_bytes(dir / "@@TMP@@.DAT", victim);
         ASSERT_EQ(::chmod((dir / "@@TMP@@.DAT").c_str(), 0666), 0);
         own_by_another_user(dir / "@@TMP@@.DAT");
     }},
    {"NamedPipe", [](const fs::path& dir) { must(::mkfifo((dir / "@@TMP@@.DAT").c_str(), 0600) == 0, "mkfifo"); }},
};

// Every entry of the folder, links and pipes as what they are, not read through.
FileTree entries(const fs::path& dir) {
    FileTree found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            found[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_fifo()) {
            found[name] = "pipe";
        } else {
            found[name] = read_bytes(entry.path());
        }
    }
    return found;
}

class PlantedTempFile : public testing::TestWithParam<std::tuple<Planted, std::string>> {};

TEST_P(PlantedTempFile, IsNeverWritten) {
    const auto& [plant, input] = GetParam();
    const std::string program = input == mlext_file ? "mlext" : "drext";
    TempDir dir;
    dir.put({{"a", input}, {"victim", victim}});
    plant.plant(dir.path());
    const FileTree before = entries(dir.path());
    RunResult result = run_program(program_path(program), {"a"}, dir.path());
    EXPECT_EQ(result.out,
              decompress_banner(program) + "filename: a\ncompress size: 45(0x002D)\nerror: can't open tempfile\n");
    EXPECT_EQ(result.status, -3);
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(read_bytes(dir.path() / "victim"), victim);
    EXPECT_EQ(read_bytes(dir.path() / "a"), input);
}

INSTANTIATE_TEST_SUITE_P(Decompress, PlantedTempFile,
                         testing::Combine(testing::ValuesIn(planted),
                                          testing::Values(mlext_file, drext_file, unsigned_file)),
                         [](const auto& test) {
                             const std::string& input = std::get<1>(test.param);
                             return std::get<0>(test.param).name +
                                    (input == mlext_file ? "_mlext" : input == drext_file ? "_drext" : "_unsigned");
                         });

// The name given is the one replaced: a link becomes a plain file with the
// result, and the file it pointed to, or the other name of a hard-linked
// file, keeps its content. Nothing is lost either way.
TEST(InputLinks, TheNameGivenIsReplaced) {
    TempDir dir;
    dir.put({{"target", mlext_file}, {"hard", mlext_file}});
    fs::create_symlink("target", dir.path() / "link");
    fs::create_hard_link(dir.path() / "hard", dir.path() / "other");
    RunResult result = run_program(program_path("mlext"), {"link", "hard"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.tree(), (FileTree{{"link", text}, {"target", mlext_file}, {"hard", text}, {"other", mlext_file}}));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "link"));
}

// Another name of a file already named, a link included, is not decompressed a second time.
TEST(InputLinks, ANameOfAFileNamedBeforeIsSkipped) {
    TempDir dir;
    dir.put({{"a", drext_file}});
    fs::create_symlink("a", dir.path() / "link");
    fs::create_hard_link(dir.path() / "a", dir.path() / "hard");
    RunResult result = run_program(program_path("drext"), {"a", "link", "hard"}, dir.path());
    EXPECT_EQ(result.out, drext_banner + "filename: a\ncompress size: 45(0x002D)\noriginal size: 40(0x0028)\n" +
                              "\ncomplete.\nerror: link is the same file as a\nerror: hard is the same file as a\n");
    EXPECT_EQ(result.status, -2);
    EXPECT_EQ(entries(dir.path()), (FileTree{{"a", text}, {"hard", drext_file}, {"link", "link to a"}}));
}

// Run by root on a user's file, the result stays the user's, set-user-ID bit and all.
TEST(Owners, TheResultKeepsTheInputsOwnerGroupAndMode) {
    for (const auto& [program, input] : {std::pair{"mlext", mlext_file}, {"drext", drext_file}, {"undelta", "\1\1"}}) {
        SCOPED_TRACE(program);
        TempDir dir;
        dir.put("a", input);
        const fs::path path = dir.path() / "a";
        own_by_another_user(path);
        ASSERT_EQ(::chown(path.c_str(), 12345, 12346), 0);
        ASSERT_EQ(::chmod(path.c_str(), 04755), 0);
        RunResult result = run_program(program_path(program), {"a"}, dir.path());
        EXPECT_EQ(result.status, 0);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 12345u);
        EXPECT_EQ(info.st_gid, 12346u);
        EXPECT_EQ(info.st_mode & 07777, 04755u);
        EXPECT_EQ(dir.tree(), (FileTree{{"a", std::string(program) == "undelta" ? "\1\2" : text}}));
    }
}

}  // namespace
}  // namespace kit::test

#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kit::test {

// Every regular file below a directory, by its path relative to it ('/'
// between folders), with its bytes; a directory stands as its path and "/"
// with no content, so that a test sees every entry left behind.
using FileTree = std::map<std::string, std::string>;

// The tree with one file put in or replaced, or taken out.
inline FileTree with(FileTree tree, const std::string& name, const std::string& bytes) {
    tree[name] = bytes;
    return tree;
}
inline FileTree without(FileTree tree, const std::string& name) {
    tree.erase(name);
    return tree;
}

// A fresh directory of its own, removed with everything in it at the end.
class TempDir {
public:
    // A fresh directory below `base`, the system's temporary directory by default.
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void put(const std::string& name, std::string_view bytes) const;
    void put(const FileTree& files) const;
    [[nodiscard]] FileTree tree() const;

private:
    std::filesystem::path path_;
};

// A path from a UTF-8 name and back, the way the programs convert them.
// std::filesystem takes a std::string in the system's narrow encoding, which
// on Windows is not UTF-8, and it refuses an unpaired surrogate there.
std::filesystem::path utf8_path(std::string_view name);
std::string utf8_name(const std::filesystem::path& path);

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
std::string read_bytes(const std::filesystem::path& path);
FileTree read_tree(const std::filesystem::path& directory);

}  // namespace kit::test

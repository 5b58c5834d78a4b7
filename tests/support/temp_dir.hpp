#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace kit::test {

// A file's bytes, one copy shared by every copy of the tree that holds it: GoogleTest copies each case of a table
// several times in every test process as it registers the tests, and a case may hold files of many megabytes.
// Bytes given by `made_by` are made when a test first reads them, so that registering is quick however large they
// are.
class FileBytes {
public:
    FileBytes(std::string bytes = {}) : shared_(std::make_shared<Shared>()) { shared_->bytes = std::move(bytes); }
    FileBytes(const char* bytes) : FileBytes(std::string(bytes)) {}
    FileBytes(std::string_view bytes) : FileBytes(std::string(bytes)) {}
    static FileBytes made_by(std::function<std::string()> make) {
        FileBytes bytes;
        bytes.shared_->make = std::move(make);
        return bytes;
    }

    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    [[nodiscard]] const std::string& str() const {
        std::call_once(shared_->made, [this] {
            if (shared_->make) shared_->bytes = std::exchange(shared_->make, nullptr)();
        });
        return shared_->bytes;
    }
    [[nodiscard]] std::size_t size() const { return str().size(); }

    friend bool operator==(const FileBytes& a, const FileBytes& b) { return a.shared_ == b.shared_ || a.str() == b.str(); }
    friend void PrintTo(const FileBytes& bytes, std::ostream* stream);

private:
    struct Shared {
        std::once_flag made;
        std::function<std::string()> make;
        std::string bytes;
    };
    std::shared_ptr<Shared> shared_;
};

// Every regular file below a directory, by its path relative to it ('/'
// between folders), with its bytes; a directory stands as its path and "/"
// with no content, so that a test sees every entry left behind.
using FileTree = std::map<std::string, FileBytes>;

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

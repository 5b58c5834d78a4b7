#include "tests/support/temp_dir.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace kit::test {

TempDir::TempDir(const std::filesystem::path& base) {
    std::string pattern = (base / "kit-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may take permissions away; give them back so that everything can go.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::put(const std::string& name, std::string_view bytes) const {
    std::filesystem::path target = path_ / name;
    std::filesystem::create_directories(target.parent_path());
    write_bytes(target, bytes);
}

void TempDir::put(const FileTree& files) const {
    for (const auto& [name, bytes] : files) {
        if (name.ends_with('/')) {
            std::filesystem::create_directories(path_ / name);
        } else {
            put(name, bytes);
        }
    }
}

FileTree TempDir::tree() const { return read_tree(path_); }

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

FileTree read_tree(const std::filesystem::path& directory) {
    FileTree tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        std::string name = entry.path().lexically_relative(directory).generic_string();
        if (entry.is_directory()) {
            tree[name + "/"] = "";
        } else {
            tree[name] = read_bytes(entry.path());
        }
    }
    return tree;
}

}  // namespace kit::test

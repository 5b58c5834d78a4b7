/*
 * Gives a test a scratch directory and carries files between it and a FileTree. The constructor
 * makes the directory and sets path_, the put calls fill it, tree() reads it back through
 * read_tree, and the destructor deletes it. Names pass through utf8_path on the way in and
 * utf8_name on the way out, so the keys stay UTF-8 with '/' between folders.
 */
#include "tests/support/temp_dir.hpp"

#ifdef _WIN32
#include "util/utf16.hpp"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kit::test {

void PrintTo(const FileBytes& bytes, std::ostream* stream) { *stream << testing::PrintToString(bytes.str()); }

TempDir::TempDir(const std::filesystem::path& base) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Nine characters, eight hex digits and the terminator make 18, within the 32.
        char name[32];
        std::snprintf(name, sizeof name, "kit-test-%08x", random());
        // Fails when the name is taken, so that every test has a directory of its own.
        if (std::filesystem::create_directory(base / name)) {
            path_ = base / name;
            return;
        }
    }
    // Reached only after 100 taken names; other errors, such as a missing base, already throw from
    // create_directory.
    throw std::runtime_error("cannot make a directory in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may take permissions away; give them back so that everything can go.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // The walk yields a folder before it opens it, so the bits added here let the next step go
        // in.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::put(const std::string& name, std::string_view bytes) const {
    std::filesystem::path target = path_ / utf8_path(name);
    // For "sub/wave" this makes "sub", as opening a stream creates no folders.
    std::filesystem::create_directories(target.parent_path());
    write_bytes(target, bytes);
}

void TempDir::put(const FileTree& files) const {
    for (const auto& [name, bytes] : files) {
        if (name.ends_with('/')) {
            std::filesystem::create_directories(path_ / utf8_path(name));
        } else {
            put(name, bytes);
        }
    }
}

FileTree TempDir::tree() const { return read_tree(path_); }

std::filesystem::path utf8_path(std::string_view name) {
#ifdef _WIN32
    return to_utf16(name);
#else
    return std::string(name);
#endif
}

std::string utf8_name(const std::filesystem::path& path) {
#ifdef _WIN32
    return to_utf8(path.generic_wstring());
#else
    return path.generic_string();
#endif
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush brings out a failed write now, since the stream's destructor would swallow it; a
    // failed open shows here too.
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
        std::string name = utf8_name(entry.path().lexically_relative(directory));
        // A link to a folder counts as a folder here, yet the walk does not go into it.
        if (entry.is_directory()) {
            tree[name + "/"] = "";
        } else {
            tree[name] = read_bytes(entry.path());
        }
    }
    return tree;
}

}  // namespace kit::test

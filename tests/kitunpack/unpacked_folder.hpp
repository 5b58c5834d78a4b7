#pragma once

#include "manifest/manifest_json.hpp"
#include "stream_form/stream_test.hpp"
#include "tests/kitinfo/fixtures.hpp"
#include "tests/support/table_archive.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/version.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kit::test {

// A part of a source as kitunpack should write it: the bytes the source stores and those of its file.
struct ExpectedPart {
    std::string name;  // as stored
    std::string file;  // in the folder
    PartForm form;
    std::string stored;
    std::string decoded;  // a raw part's file holds `stored`
    std::uint32_t padding = 0;
};

inline ExpectedPart raw_part(std::string name, std::string bytes, std::string file = {}) {
    if (file.empty()) file = name;
    return {std::move(name), std::move(file), PartForm::raw, bytes, bytes, 0};
}

inline ExpectedPart signed_part(std::string name, const std::string& content, std::string file = {}) {
    if (file.empty()) file = name;
    return {std::move(name), std::move(file), PartForm::signed_stream, signed_stream(content), content, 0};
}

inline ExpectedPart size_prefixed_part(std::string name, const std::string& content, std::string file = {}) {
    if (file.empty()) file = name;
    return {std::move(name), std::move(file), PartForm::size_prefixed_stream, size_prefixed(content), content, 0};
}

// A stream part padded with zeros to a whole sector, as discs store them.
inline ExpectedPart padded(ExpectedPart part) {
    const std::string stored = sector_padded(part.stored);
    part.padding = static_cast<std::uint32_t>(stored.size() - part.stored.size());
    part.stored = stored;
    return part;
}

// A source of `head`, then its parts one after another, then `tail`; and the folder kitunpack makes of it.
struct ExpectedSource {
    SourceForm form;
    std::string name;  // the source's file name
    std::string head;
    std::vector<ExpectedPart> parts;
    std::string tail;

    [[nodiscard]] std::string bytes() const {
        std::string all = head;
        for (const ExpectedPart& part : parts) all += part.stored;
        return all + tail;
    }
};

inline std::span<const std::uint8_t> span_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The manifest kitunpack writes for `source`.
inline Manifest expected_manifest(const ExpectedSource& source) {
    const std::string all = source.bytes();
    // The kit that wrote it as --version names it.
    std::string kit = version_line();
    kit.pop_back();
    Manifest manifest{.kit = std::move(kit), .source_name = source.name,
                      .source = {all.size(), checksum_of(span_of(all))},
                      .form = source.form, .parts = {}};
    auto offset = static_cast<std::uint32_t>(source.head.size());
    for (const ExpectedPart& part : source.parts) {
        const auto length = static_cast<std::uint32_t>(part.stored.size());
        manifest.parts.push_back({part.name, part.file, part.form, offset, length, checksum_of(span_of(part.stored)),
                                  part.padding, part.padding > 0 ? sector_size : 1U,
                                  static_cast<std::uint32_t>(part.decoded.size()), checksum_of(span_of(part.decoded))});
        offset += length;
    }
    return manifest;
}

// The entries of the folder `folder` that kitunpack makes of `source`: every part's file and the manifest.
inline FileTree expected_folder(const std::string& folder, const ExpectedSource& source) {
    FileTree tree = {{folder + "/", ""}};
    for (const ExpectedPart& part : source.parts) tree[folder + "/" + part.file] = part.decoded;
    tree[folder + "/" + std::string(manifest_file_name)] = manifest_json(expected_manifest(source));
    return tree;
}

// `tree` with the folder `folder` that kitunpack makes of `source` in it.
inline FileTree with_folder(FileTree tree, const std::string& folder, const ExpectedSource& source) {
    tree.merge(expected_folder(folder, source));
    return tree;
}

// A table archive of `members` (name and stored bytes) behind its table and `gap`, followed by `tail`.
inline ExpectedSource archive_source(std::string name, std::vector<ExpectedPart> members, std::string gap = {},
                                     std::string tail = {}) {
    std::uint32_t offset = static_cast<std::uint32_t>((members.size() + 1) * 16 + gap.size());
    std::string table;
    for (const ExpectedPart& member : members) {
        table += entry(member.name, offset);
        offset += static_cast<std::uint32_t>(member.stored.size());
    }
    table += terminator(offset);
    return {SourceForm::table_archive, std::move(name), table + gap, std::move(members), std::move(tail)};
}

}  // namespace kit::test

#pragma once

#include "lzss/decode_lzss.hpp"
#include "manifest/manifest.hpp"
#include "manifest/source_parts.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <variant>

namespace kit {

// What record_part gives for a part taken as a stream whose stream does not decode clean.
[[nodiscard]] std::error_code stream_not_clean();

// Gives `sink` the bytes of `part`'s file (decoded when the part is a clean stream, else its stored bytes, both
// from `source`) and fills `record` with what the manifest records of the part, all but its file's name. The
// error is the sink's, or stream_not_clean() for a stream part that does not decode clean (what `sink` took is
// then of no use).
[[nodiscard]] std::error_code record_part(const SourcePart& part, std::span<const std::uint8_t> source,
                                          ByteSink& sink, ManifestPart& record);

// record_part with the file's bytes going nowhere: what the manifest records of a part, its stream tested and decoded.
[[nodiscard]] std::error_code record_only(const SourcePart& part, std::span<const std::uint8_t> source,
                                          ManifestPart& record);

// The manifest kitunpack writes of the source `bytes`, named `source_name`, its part files named as the parts are,
// or why it has none, a refusal about `name`: what a repack checks its result against, unpacking it again in
// memory. A part whose stored bytes have the checksum that `known`'s part of its place records takes its form and
// decoded facts from there: the same bytes are the same part, and only the parts that changed are tested and
// decoded again.
[[nodiscard]] std::variant<Manifest, Refusal> manifest_in_memory(const std::string& name,
                                                                 std::span<const std::uint8_t> bytes,
                                                                 std::string source_name,
                                                                 const Manifest* known = nullptr);

}  // namespace kit

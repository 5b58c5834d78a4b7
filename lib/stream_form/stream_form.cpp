/*
 * Builds and reads the header in front of an LZSS stream, both steered by the same StreamForm, so
 * that a size written here reads back unchanged.
 */
#include "stream_form/stream_form.hpp"

#include "util/endian.hpp"

#include <algorithm>

namespace kit {

StreamHeader make_header(const StreamForm& form, std::uint32_t original_size) {
    StreamHeader header;
    if (form.signature) {
        std::copy(form.signature->begin(), form.signature->end(), header.bytes.begin());
        header.length = form.signature->size();
    }
    std::uint8_t* size = header.bytes.data() + header.length;
    if (form.big_endian_size) {
        store_be32(size, original_size);
    } else {
        store_le32(size, original_size);
    }
    // 8 with a signature, which fills the array, or 4 without.
    header.length += 4;
    return header;
}

std::optional<std::uint32_t> read_original_size(const StreamForm& form, std::span<const std::uint8_t> header) {
    if (form.signature && !std::equal(form.signature->begin(), form.signature->end(), header.begin())) {
        return std::nullopt;
    }
    // The size is taken from the end, so `header` must be exactly header_length() bytes.
    const std::uint8_t* size = header.last(4).data();
    return form.big_endian_size ? load_be32(size) : load_le32(size);
}

}  // namespace kit

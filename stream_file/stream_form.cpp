/*
 * Builds a stream's header: the form's signature, if any, then the original size in four bytes.
 */
#include "stream_file/stream_form.hpp"

#include <algorithm>

namespace kit {

StreamHeader make_header(const StreamForm& form, std::uint32_t original_size) {
    StreamHeader header;
    if (form.signature) {
        std::copy(form.signature->begin(), form.signature->end(), header.bytes.begin());
        header.length = form.signature->size();
    }
    for (int k = 0; k < 4; ++k) {
        // Size 0x1234 gives 00 00 12 34 when big-endian, 34 12 00 00 otherwise.
        const int shift = form.big_endian_size ? 24 - 8 * k : 8 * k;
        header.bytes[header.length++] = static_cast<std::uint8_t>(original_size >> shift);
    }
    return header;
}

}  // namespace kit

#pragma once

#include "lzss/decode_lzss.hpp"
#include "stream_form/stream_form.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <system_error>

namespace kit {

// How encoding a file's content in a stream form ended.
enum class FormEncodingEnd {
    written,               // the stream is in the last sink given
    signature_everywhere,  // every stream of it would hold the form's signature after the file's start
    too_large,             // the stream would be 4 GiB or more, which no decompressor takes
    failed,                // the sink's error, or that of making one
};

struct FormEncoding {
    FormEncodingEnd end = FormEncodingEnd::written;
    std::error_code error;         // when failed
    std::uint64_t stream_size = 0;  // when written: the stream's bytes, the header's not counted
};

// Gives the sink of one attempt, into which `header` has already gone; nothing, with the error, when it cannot.
using AttemptSink = std::function<ByteSink*(std::error_code& error)>;

// Encodes `input` behind `header` in `form` with the kit's optimal encoder: a shortest stream, or for a form with a
// signature, where that one holds the signature after the file's start (across the header too), the shortest that
// does not, into a second sink: a container's piece must hold its signature once, so that the container cuts into
// the same pieces again. The shortest stream's matches are found on up to `threads` threads. May throw
// std::bad_alloc.
[[nodiscard]] FormEncoding encode_in_form(std::span<const std::uint8_t> input, const StreamForm& form,
                                          const StreamHeader& header, const AttemptSink& attempt,
                                          unsigned threads = 1);

}  // namespace kit

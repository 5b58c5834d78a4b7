#include "stream_form/stream_encoding.hpp"

#include "lzss/encode_optimal.hpp"
#include "lzss/literal_pattern.hpp"
#include "lzss/pattern_automaton.hpp"

#include <optional>

namespace kit {
namespace {

// Passes the stream on, counting it and following it through the signature's automaton, which the header has
// already gone through.
class WatchingSink final : public ByteSink {
public:
    WatchingSink(ByteSink& sink, const PatternAutomaton* automaton, std::uint8_t reach)
        : sink_(sink), automaton_(automaton), reach_(reach) {}

    std::error_code write(std::span<const std::uint8_t> bytes) override {
        written_ += bytes.size();
        if (written_ > stream_max_size) return std::make_error_code(std::errc::value_too_large);
        if (automaton_ && reach_ != PatternAutomaton::found) reach_ = automaton_->run(reach_, bytes);
        return sink_.write(bytes);
    }

    [[nodiscard]] std::uint64_t written() const { return written_; }
    [[nodiscard]] bool too_large() const { return written_ > stream_max_size; }
    [[nodiscard]] bool holds_pattern() const { return reach_ == PatternAutomaton::found; }

private:
    ByteSink& sink_;
    const PatternAutomaton* automaton_;
    std::uint8_t reach_;
    std::uint64_t written_ = 0;
};

}  // namespace

FormEncoding encode_in_form(std::span<const std::uint8_t> input, const StreamForm& form, const StreamHeader& header,
                            const AttemptSink& attempt, unsigned threads) {
    std::optional<PatternAutomaton> automaton;
    if (form.signature) automaton.emplace(*form.signature);
    // The signature at the start is the one the form wants; it may not begin anywhere after it.
    const std::span<const std::uint8_t> after_start = header.span().subspan(1);
    // Most inputs that no stream keeps the signature out of are those whose every parse puts its four bytes as
    // literals of one group: told from the input's matches alone, before any stream is made.
    if (form.signature && literals_force_pattern(input, *form.signature, after_start, threads)) {
        return {FormEncodingEnd::signature_everywhere, {}, 0};
    }
    const std::uint8_t reach = automaton ? automaton->run(0, after_start) : 0;
    for (const bool avoiding : {false, true}) {
        std::error_code error;
        ByteSink* output = attempt(error);
        if (output == nullptr) return {FormEncodingEnd::failed, error, 0};
        WatchingSink sink(*output, automaton ? &*automaton : nullptr, reach);
        if (!avoiding) {
            error = encode_lzss_optimal(input, form.addressing, sink, threads);
        } else {
            const AvoidingResult avoided =
                encode_lzss_avoiding(input, form.addressing, *form.signature, after_start, sink, threads);
            if (!avoided.found) return {FormEncodingEnd::signature_everywhere, {}, 0};
            error = avoided.error;
        }
        if (sink.too_large()) return {FormEncodingEnd::too_large, {}, 0};
        if (error) return {FormEncodingEnd::failed, error, 0};
        if (reach != PatternAutomaton::found && !sink.holds_pattern()) {
            return {FormEncodingEnd::written, {}, sink.written()};
        }
    }
    return {FormEncodingEnd::signature_everywhere, {}, 0};
}

}  // namespace kit

// The decoder against the classic byte-at-a-time one, both from memory into
// memory, on each kind of data and in both addressings: output bytes per second.

#include "bench/classic_lzss.hpp"
#include "bench/sample_data.hpp"
#include "lzss/decode_lzss.hpp"
#include "lzss/encode_lzss.hpp"
#include "lzss/memory_stream.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace kit::bench {
namespace {

// 16 MiB, well within the 32-bit sizes that the decoders take.
constexpr std::size_t data_size = 16 << 20;

struct Sample {
    Bytes data;
    Bytes stream;
    StreamShape shape;
};

// Makes each pair's data and stream on first request and keeps them for later calls. Both
// addressings use seed 1 and so compress the same data, which keeps their results comparable. The
// returned reference stays valid while other samples are added, since a std::map does not move its
// elements.
const Sample& sample(DataKind kind, LzssAddressing addressing) {
    static std::map<std::pair<DataKind, LzssAddressing>, Sample> samples;
    auto [at, made] = samples.try_emplace({kind, addressing});
    if (made) {
        at->second.data = make_data(kind, data_size, 1);
        at->second.stream = encode_lzss(at->second.data, addressing);
        at->second.shape = stream_shape(at->second.stream);
    }
    return at->second;
}

// Copies into a buffer made beforehand, as the classic decoder writes into one.
class BufferSink final : public ByteSink {
public:
    // `next` must point to room for the whole output, as write checks no bound.
    explicit BufferSink(std::uint8_t* next) : next_(next) {}
    std::error_code write(std::span<const std::uint8_t> bytes) override {
        std::memcpy(next_, bytes.data(), bytes.size());
        // Moving on here joins consecutive writes into one unbroken output; the empty error code
        // returned below means success.
        next_ += bytes.size();
        return {};
    }

private:
    std::uint8_t* next_;
};

// Runs after the timed loop, so the comparison costs no measured time; it sees the output of the
// last iteration. Throughput counts decoded bytes, not stream bytes, and a ratio of 0.42 means the
// stream takes 42% of the data's size.
void report(benchmark::State& state, const Sample& s, const Bytes& output) {
    if (output != s.data) state.SkipWithError("the decoded bytes differ from the data");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.data.size()));
    state.counters["ratio"] = static_cast<double>(s.stream.size()) / static_cast<double>(s.data.size());
    state.counters["ref_share"] = s.shape.reference_share();
    state.counters["ref_length"] = s.shape.mean_reference();
}

void decode_lzss_benchmark(benchmark::State& state, DataKind kind, LzssAddressing addressing) {
    const Sample& s = sample(kind, addressing);
    Bytes output(s.data.size());
    // Source and sink both move forward as they are used, so every iteration needs new ones, while
    // the output buffer is allocated once, outside the timing.
    for (auto _ : state) {
        MemorySource source(s.stream);
        BufferSink sink(output.data());
        LzssResult result = decode_lzss(source, static_cast<std::uint32_t>(s.stream.size()), sink,
                                        static_cast<std::uint32_t>(s.data.size()), addressing);
        benchmark::DoNotOptimize(result);
        // Makes the compiler treat the decoded bytes as read, so that it cannot drop the writes to
        // a buffer nobody looks at until the loop ends.
        benchmark::ClobberMemory();
    }
    report(state, s, output);
}

void classic_benchmark(benchmark::State& state, DataKind kind, LzssAddressing addressing) {
    const Sample& s = sample(kind, addressing);
    Bytes output(s.data.size());
    for (auto _ : state) {
        // Both pointers start over in each iteration; the lambdas below advance them by one byte a
        // call, in place of getc and putc.
        const std::uint8_t* in = s.stream.data();
        std::uint8_t* out = output.data();
        std::uint32_t produced = classic_decode([&] { return *in++; }, static_cast<std::uint32_t>(s.stream.size()),
                                                [&](std::uint8_t byte) { *out++ = byte; },
                                                static_cast<std::uint32_t>(s.data.size()), addressing);
        benchmark::DoNotOptimize(produced);
        benchmark::ClobberMemory();
    }
    report(state, s, output);
}

}  // namespace
}  // namespace kit::bench

int main(int argc, char** argv) {
    using namespace kit::bench;
    // Registers the two decoders side by side for each combination, under names such as
    // "classic/text/relative", so that a filter on the suffix picks a matching pair. Samples are
    // not made here but when a benchmark first asks for them.
    for (DataKind kind : all_kinds) {
        for (kit::LzssAddressing addressing : {kit::LzssAddressing::Relative, kit::LzssAddressing::Absolute}) {
            const std::string suffix = std::string("/") + kind_name(kind) +
                                       (addressing == kit::LzssAddressing::Relative ? "/relative" : "/absolute");
            benchmark::RegisterBenchmark(("decode_lzss" + suffix).c_str(), decode_lzss_benchmark, kind, addressing)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("classic" + suffix).c_str(), classic_benchmark, kind, addressing)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

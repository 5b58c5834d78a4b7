// The shortest-stream encoder against the lazy hash-chain encoder that makes
// the samples, from memory into memory, on each kind of data: input bytes
// per second, and the stream's size as a share of the input.

#include "bench/sample_data.hpp"
#include "lzss/encode_lzss.hpp"
#include "lzss/encode_optimal.hpp"
#include "lzss/memory_stream.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace kit::bench {
namespace {

constexpr std::size_t data_size = 16 << 20;

const Bytes& sample(DataKind kind) {
    static std::map<DataKind, Bytes> samples;
    auto [at, made] = samples.try_emplace(kind);
    if (made) at->second = make_data(kind, data_size, 1);
    return at->second;
}

void report(benchmark::State& state, std::size_t stream_size) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data_size));
    state.counters["ratio"] = static_cast<double>(stream_size) / static_cast<double>(data_size);
}

void optimal_benchmark(benchmark::State& state, DataKind kind) {
    const Bytes& data = sample(kind);
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        if (encode_lzss_optimal(data, LzssAddressing::Relative, sink)) state.SkipWithError("the sink failed");
        size = sink.bytes().size();
    }
    report(state, size);
}

void lazy_benchmark(benchmark::State& state, DataKind kind) {
    const Bytes& data = sample(kind);
    std::size_t size = 0;
    for (auto _ : state) size = encode_lzss(data, LzssAddressing::Relative).size();
    report(state, size);
}

}  // namespace
}  // namespace kit::bench

int main(int argc, char** argv) {
    using namespace kit::bench;
    for (DataKind kind : all_kinds) {
        const std::string suffix = std::string("/") + kind_name(kind);
        benchmark::RegisterBenchmark(("encode_lzss_optimal" + suffix).c_str(), optimal_benchmark, kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lazy" + suffix).c_str(), lazy_benchmark, kind)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

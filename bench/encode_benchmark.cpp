// The shortest-stream encoder against the lazy hash-chain encoder that makes
// the samples, from memory into memory, on each kind of data: input bytes
// per second, and the stream's size as a share of the input. Then the
// shortest-stream encoder on the inputs that have made match finders slow,
// on 1 and on 4 threads, beside the mixed data: each may take at most 3 times
// the mixed data's time a byte.

#include "bench/sample_data.hpp"
#include "lzss/encode_lzss.hpp"
#include "lzss/encode_optimal.hpp"
#include "lzss/memory_stream.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kit::bench {
namespace {

constexpr std::size_t data_size = 16 << 20;

const Bytes& sample(DataKind kind) {
    static std::map<DataKind, Bytes> samples;
    auto [at, made] = samples.try_emplace(kind);
    if (made) at->second = make_data(kind, data_size, 1);
    return at->second;
}

void report(benchmark::State& state, std::size_t stream_size, std::size_t input_size = data_size) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input_size));
    state.counters["ratio"] = static_cast<double>(stream_size) / static_cast<double>(input_size);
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

constexpr std::size_t worst_size = 4 << 20;

// A period of `period` bytes over and over.
Bytes periodic(std::size_t period) {
    const Bytes pattern = make_data(DataKind::incompressible, period, 9);
    Bytes bytes(worst_size);
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = pattern[k % period];
    return bytes;
}

// Three-byte keys that all hashed alike in the hash-chain finder this one replaced: 0.81 s a MiB there.
Bytes former_hash_collisions() {
    Bytes bytes;
    for (std::uint32_t key = 0; bytes.size() < worst_size; key = (key + 1) % (1u << 24)) {
        if ((key * 2654435761u) >> 19 != 0) continue;
        for (int k = 0; k < 3; ++k) bytes.push_back(static_cast<std::uint8_t>(key >> 8 * k));
    }
    bytes.resize(worst_size);
    return bytes;
}

struct WorstCase {
    std::string name;
    Bytes data;
};

std::vector<WorstCase> worst_cases() {
    std::vector<WorstCase> cases;
    cases.push_back({"mixed", make_data(DataKind::mixed, worst_size, 1)});
    cases.push_back({"one_byte", Bytes(worst_size, 0x41)});
    cases.push_back({"former_hash_collisions", former_hash_collisions()});
    for (std::size_t period = 1; period <= 20; ++period) cases.push_back({"period_" + std::to_string(period), periodic(period)});
    cases.push_back({"period_4097", periodic(4097)});
    return cases;
}

void worst_case_benchmark(benchmark::State& state, const Bytes* data, unsigned threads) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        if (encode_lzss_optimal(*data, LzssAddressing::Relative, sink, threads)) state.SkipWithError("the sink failed");
        size = sink.bytes().size();
    }
    report(state, size, data->size());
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
    static const std::vector<WorstCase> cases = worst_cases();
    for (const unsigned threads : {1u, 4u}) {
        for (const WorstCase& worst : cases) {
            const std::string name = "worst_case/" + worst.name + "/threads:" + std::to_string(threads);
            benchmark::RegisterBenchmark(name.c_str(), worst_case_benchmark, &worst.data, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Feeds each shared noise loop through one template, so every figure is the cost of a single call
 * averaged over batches of 4096.
 */
#include <benchmark/benchmark.h>

#include "engine/bench/noise_loops.h"

namespace {

using namespace kelmarn::bench;

constexpr std::int64_t kBatch = 4096;

template <double (*Loop)(std::int64_t)>
void perCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Loop(kBatch));
  // Reported per call, not per batch.
  state.SetItemsProcessed(state.iterations() * kBatch);
  // An inverted rate is elapsed seconds divided by calls: 4096 calls in 40.96 µs give 1e-8, or 10
  // ns.
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(perCall<hashIntsLoop>)->Name("noise/hashInts");
BENCHMARK(perCall<valueNoise2Loop>)->Name("noise/valueNoise2");
BENCHMARK(perCall<valueNoise3Loop>)->Name("noise/valueNoise3");
BENCHMARK(perCall<fractalNoise2Loop>)->Name("noise/fractalNoise2_4oct");
BENCHMARK(perCall<lookSineLoop>)->Name("noise/lookSine");

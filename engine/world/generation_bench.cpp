#include <benchmark/benchmark.h>

#include "engine/world/generation.h"

namespace {

// A whole new-game world, as the page generates it at start.
void generateFullWorld(benchmark::State& state) {
  double seed = 12345;
  for (auto _ : state) {
    auto world = kelmarn::generateWorld({1088, 1088, seed});
    benchmark::DoNotOptimize(world.get());
  }
}

}  // namespace

BENCHMARK(generateFullWorld)->Name("world/generate_1088")->Unit(benchmark::kMillisecond);
